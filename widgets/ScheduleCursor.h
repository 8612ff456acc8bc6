#pragma once

class QWidget;

// The pointer over a schedule bar between strokes: the skin's eraser over a painted cell, its
// pencil elsewhere, the plain pointer when the skin lacks the picture. GUI thread.
void ShowScheduleCursor(QWidget* bar, bool overPaintedCell);
