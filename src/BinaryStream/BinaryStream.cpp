/*
 * Holds the virtual destructor, so deleting through a base pointer works.
 */
#include "BinaryStream/BinaryStream.h"

BinaryStream::~BinaryStream() = default;
