#pragma once
// The kernel as the tide-wave window sees it: told when the window asks to be
// closed, so that it closes the window through its own toggle.
class CM93e2TideWaveDlgHost {
public:
    virtual ~CM93e2TideWaveDlgHost() = default;
    virtual void cm93e2TideWaveDialogCloses() = 0;
};
