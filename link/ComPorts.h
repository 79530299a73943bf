#pragma once
// The one table from the port numbers the operator sees ("COM"n, kept as
// integers in the settings) to device paths. COMn is /dev/ttyS(n-1) unless
// the settings file's section "Ports" has a key "COMn" naming another path
// (a USB-serial adapter, a pseudo-terminal of the instrument simulator).
// And what the operator is told of a port that does not open.

#include "platform/core/Types.h"

class TCustomIniFile;
struct TSerialOpenFailure;

// "COM" followed by n.
String ComPortName(int n);
// Device path of port n from the given settings; empty for n < 1.
String ComPortDevice(int n, TCustomIniFile& settings);
// The same from "Comparison.ini" in the program's folder.
String ComPortDevice(int n);

// Which device port n is and why it did not open, for the operator: one
// Russian sentence that names the port and its device ("COM1: нет прав на
// /dev/ttyS0 ..."). HeldHere: this program holds the device already (for
// the other instrument). Empty when nothing failed.
String PortProblemText(int n, const String& path, const TSerialOpenFailure& failure, bool HeldHere = false);
