#pragma once
// A font as a streamed value, the way the data grid's columns and its add-ons store theirs:
// a list of name, height, colour, style bits, character set, pitch and
// orientation.

class TFont;
class TReader;
class TWriter;

void WriteFontValueLx(TWriter* Writer, TFont* Font);
// Read whole before it reaches Target, so that a broken value leaves the
// target as it was.
void ReadFontValueLx(TReader* Reader, TFont* Target);
