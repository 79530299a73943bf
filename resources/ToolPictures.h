#pragma once
// The pictures of the main window's and the archive window's tool buttons,
// drawn for this program and carried inside it in two sizes (see
// DrawToolPictures.cpp).

#include "platform/core/Types.h"

enum TToolPicture {
    tpStart, tpStop, tpParams, tpProtocolHeader, tpPutInArchive, tpArchive, tpPrint, tpExchangeTest, tpOhmmeter,
    tpExit, tpExtract, tpDelete, tpHelp,
    tpCount
};

// The sizes the pictures are drawn in.
constexpr int ToolPictureSizes[] = {16, 24};

// The resource name of a picture ("toolbar/16/start.png"), to be loaded
// through the window layer's image list.
String ToolPictureResource(TToolPicture Picture, int Size);
