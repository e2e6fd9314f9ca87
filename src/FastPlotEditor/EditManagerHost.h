#pragma once
class EditorWindow;

// What the manager needs of the kernel.
class EditManagerHost {
public:
    virtual ~EditManagerHost() = default;
    // The kernel's chart window as the editors see it; null without one.
    virtual EditorWindow* getEditorWindow() = 0;
    virtual void updateDrawToolbox() = 0;
    // The kernel's "Map Cursor Type": 0 plain, 1 small icon, else large icon.
    virtual int getMapCursorType() const = 0;
};
