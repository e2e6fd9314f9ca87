/*
 * Passes bytes on unformatted; the closing flush needs the wrapped stream still alive.
 */
#include "BinaryStream/BinaryOutStream.h"

BinaryOutStream::~BinaryOutStream() { m_out->flush(); }

void BinaryOutStream::write(const char* data, std::size_t count) {
    m_out->write(data, static_cast<std::streamsize>(count));
}
