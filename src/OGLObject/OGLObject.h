#pragma once
// An object of the 3D view. With display lists on, render() compiles the object's
// drawing into a list the first time and then replays the list; without them it
// draws directly every time. Whoever wants a changed object redrawn deletes the
// list first (deleteDisplayList), and the next render compiles it anew.
//
// Every call needs a current OpenGL context.
#include <cstdint>

class OGLObject {
public:
    explicit OGLObject(bool useDisplayLists);
    // Deletes the display list when lists are on and it exists.
    virtual ~OGLObject();
    OGLObject(const OGLObject&) = delete;
    OGLObject& operator=(const OGLObject&) = delete;

    void render();

    bool getUseDisplayList() const { return useDisplayList; }
    // 0 when there is none.
    unsigned getDisplayListId() const { return displayListId; }
    void deleteDisplayList();

protected:
    // The object's OpenGL drawing.
    virtual void paintGLObject() = 0;

private:
    bool useDisplayList;
    unsigned displayListId = 0;
};

// An OpenGL colour channel of a colour byte: byte / 256.
inline float colorByteToFloat(std::uint8_t value) { return static_cast<float>(value) / 256.0f; }
