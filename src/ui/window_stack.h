// The window stack: the screen under every overlapping element is saved
// here and put back when the element goes away. 4000 cells and ten start
// indices; saves and restores are strictly nested.
#pragma once

namespace vendrax {

// Empties the stack (start-up, and the processing error handler).
void resetWindowStack();

// Copies the screen rectangle onto the stack. Ends the program with
// "Window-Pufferspeicher zu klein" when the buffer or the index table is
// full.
void saveRect(int col, int row, int width, int height);

// Puts the rectangle saved last back at (col, row) and removes it. A
// restore from an empty stack ends the program like an overflow.
void restoreRect(int col, int row, int width, int height);

// Number of rectangles on the stack.
int windowStackDepth();

}  // namespace vendrax
