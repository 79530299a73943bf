#include "resources/ToolPictures.h"

namespace {

// In the order of TToolPicture; the file names DrawToolPictures writes.
const char* const Names[tpCount] = {
    "start", "stop", "params", "protocolheader", "putinarchive", "archive", "print", "exchangetest", "ohmmeter",
    "exit", "extract", "delete", "help",
};

}  // namespace

String ToolPictureResource(TToolPicture Picture, int Size) {
    if (Picture < 0 || Picture >= tpCount) return String();
    return QStringLiteral("toolbar/%1/%2.png").arg(Size).arg(QString::fromLatin1(Names[Picture]));
}
