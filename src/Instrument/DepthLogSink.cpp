/*
 * Keeps one sink pointer for the whole program, null until a sink is registered.
 */
#include "Instrument/DepthLogSink.h"

namespace {
DepthLogSink*& registeredSink() {
    static DepthLogSink* sink = nullptr;
    return sink;
}
} // namespace

DepthLogSink* DepthLogSink::getRegistered() { return registeredSink(); }

void DepthLogSink::setRegistered(DepthLogSink* sink) { registeredSink() = sink; }
