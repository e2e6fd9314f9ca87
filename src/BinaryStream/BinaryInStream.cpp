#include "BinaryStream/BinaryInStream.h"

#include "Exceptions/BinaryStreamException.h"

BinaryInStream::~BinaryInStream() = default;

void BinaryInStream::read(char* data, std::size_t count) {
    m_in->read(data, static_cast<std::streamsize>(count));
}

void BinaryInStream::read(std::string& text) {
    ZELVO_TRACE("BinaryInStream::read");
    text.clear();
    for (;;) {
        char byte = 0;
        // A stream that has already failed gives no more bytes either; it ends the
        // text like the end of the data instead of looping for ever.
        if (!m_in->get(byte))
            throw BinaryStreamException("ZelvoCLibrary/BinaryStream/BinaryInStream", "BinaryInStream::read", 70,
                                        "unexpected eof");
        if (byte == 0) return;
        text += byte;
    }
}
