#pragma once
// The program's logo on printed and uploaded charts: bitmap 340, 91 x 27
// pixels, 24 bits a pixel without alpha.
#include <QImage>

inline constexpr int ProgramLogoBitmap = 340;

// The logo drawing itself.
QImage drawProgramLogo();
// Bitmap 340; the drawing above unless another picture was registered.
QImage loadProgramLogo();
