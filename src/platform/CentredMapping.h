#pragma once
// The chart engines draw in logical units of one pixel with the origin at the
// client centre and y upwards. CentredMapping gives a painter that mapping for
// its lifetime and puts the painter's previous state back when it ends.
class QPainter;

namespace zelvo::platform {

class CentredMapping {
public:
    // Logical (0, 0) is the device point (originX, originY); y runs upwards.
    CentredMapping(QPainter& painter, int originX, int originY);
    ~CentredMapping();
    CentredMapping(const CentredMapping&) = delete;
    CentredMapping& operator=(const CentredMapping&) = delete;

private:
    QPainter& m_painter;
};

} // namespace zelvo::platform
