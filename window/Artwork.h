#pragma once
// Pellugo's own pictures, drawn at run time: the logo of the window's top
// right corner, the window icon and the tree's warning mark.

#include <QImage>

namespace pellugo {

// The logo, 200 x 84 pixels, transparent around the drawing.
[[nodiscard]] QImage pellugoLogo();

// The window icon, `size` x `size` pixels (the icon theme files use the other sizes).
[[nodiscard]] QImage pellugoIcon(int size = 32);

// The mark on a tree row whose add-on does not start: an amber triangle
// with an exclamation mark, `size` x `size` pixels.
[[nodiscard]] QImage warningMark(int size);

} // namespace pellugo
