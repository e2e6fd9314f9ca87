#pragma once
// Integer pixel points and rectangles as the program's geometry helpers take
// them: y grows downwards, a rectangle's right and bottom edges lie just outside.

struct POINT {
    int x = 0;
    int y = 0;
    bool operator==(const POINT&) const = default;
};

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const RECT&) const = default;
};
