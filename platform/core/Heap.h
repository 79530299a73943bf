#pragma once
// The program's heap. Blocks of up to 32 MB (a printed page's compression
// buffers, a report's pictures, a view over many rows) are taken from the
// heap, and what is freed stays there while the program works: the next
// page or table takes it again at once, instead of the system handing out
// fresh pages, cleared, time after time. Once the program waits for input,
// what it freed is given back to the system (at most once a second), so an
// idle program holds no more than it uses.

// Called once at the start, after the application object exists.
void SetUpProgramHeap();

// Gives what is free back to the system now (the idle program does so by
// itself).
void GiveBackFreeMemory();
