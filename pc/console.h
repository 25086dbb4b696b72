#pragma once
// The text console the program draws its screens on: an 80 x 25 PC text screen and a PC
// keyboard. Coordinates are (column, row) from 1; characters are code page 437 codes.

namespace zelvane {

// All cells blank in the current attribute, cursor at (1, 1).
void clrscr();
void gotoxy(int column, int row);
// Foreground 0 to 15; the background is kept.
void textcolor(int colour);
// Background 0 to 7; the foreground is kept.
void textbackground(int colour);
// 0 hides the cursor, 1 and 2 show it (2 the normal underline cursor).
void _setcursortype(int type);

// Writes one character at the cursor. 7 rings the bell; 8 moves left (not past column 1),
// 10 down, 13 to column 1; every other code is stored with the current attribute and the
// cursor advances, wrapping to the next row and scrolling past the last.
void putch(int code);
// Each character as by putch; "\n" is not made a new line.
void cputs(const char* text);
// printf-style formatting, written as by cputs. Returns the number of characters written.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Waits for one key, returns 0 to 255 without echo. An extended key gives 0, then its scan
// code at the next call.
int getch();
// Non-zero while a key is waiting; takes no key.
int kbhit();

// 97 to 122 become 65 to 90, all else unchanged.
int toupper(int code);

// Ends the process with this status once the front end has shown the last screen.
[[noreturn]] void exit(int status);

}  // namespace zelvane
