// The instrument tests share the settings store, where instruments leave their last
// values when they are destroyed, the kernel settings with the alarm list, and the
// registered depth sink and transducer settings.
#include "Instrument/DepthLogSink.h"
#include "Instrument/OwnShipTransducerSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
    DepthLogSink::setRegistered(nullptr);
    setOwnShipTransducerSettings(nullptr);
});

} // namespace
