#pragma once
// Every window of the program, made once in the program's order and freed
// at its end. The program block runs these around its message loop.

// Makes the windows (and the serial data module when the main window has
// not made one while it restored the ports), and gives the application its
// title.
void CreateProgramWindows();

// Frees them: the main window first, so that as it lets the other windows
// go it still finds them; then the rest, last made first; the serial data
// module last. Every window's reference is cleared.
void FreeProgramWindows();
