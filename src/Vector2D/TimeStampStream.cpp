// The stream form of a time stamp: hour, minute, second, day, month and years since
// 1900, one byte each, no scrambling.
#include "BinaryStream/BinaryInStream.h"
#include "BinaryStream/BinaryOutStream.h"
#include "Exceptions/KDTReadException.h"
#include "Utility/TimeStamp.h"

void TimeStamp::write(BinaryOutStream& out) const {
    out.write(hour);
    out.write(minute);
    out.write(second);
    out.write(day);
    out.write(month);
    out.write(year);
}

void TimeStamp::read(BinaryInStream& in) {
    try {
        in.read(hour);
        in.read(minute);
        in.read(second);
        in.read(day);
        in.read(month);
        in.read(year);
    } catch (...) {
        throw KDTReadException("ZelvoCLibrary/FastPlot/TimeStamp", "TimeStamp::read", 59, "error reading TimeStamp");
    }
}
