#pragma once
// Told of every new depth of an echo sounder.
class EchoSounderObserver {
public:
    virtual ~EchoSounderObserver() {}
    // Metres below the water surface.
    virtual void newDepth(const double& depth) = 0;
};
