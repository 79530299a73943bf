#include "link/ComPorts.h"

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"

String ComPortName(int n) {
    return QStringLiteral("COM") + QString::number(n);
}

String ComPortDevice(int n, TCustomIniFile& settings) {
    if (n < 1) return String();
    const String path = Trim(settings.ReadString(QStringLiteral("Ports"), ComPortName(n), String()));
    if (!path.isEmpty()) return path;
    return QStringLiteral("/dev/ttyS") + QString::number(n - 1);
}

String ComPortDevice(int n) {
    if (n < 1) return String();
    TMemIniFile settings(SettingsFileName());
    return ComPortDevice(n, settings);
}
