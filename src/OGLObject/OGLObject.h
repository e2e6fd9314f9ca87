#pragma once
// The drawable objects of the 3D view. An object keeps its drawing in an OpenGL
// display list while the kernel setting "use OpenGL display lists" is on:
// render() compiles the list the first time and replays it afterwards; with the
// setting off every render draws anew. A changed object drops its list (its
// setters call dropDisplayList), and the next render compiles it again; a
// change of the setting between two renders is taken at the next render.
//
// Display lists, textures and quadrics belong to the context that was current
// when they were made: objects are rendered with their host's context current,
// and a list is deleted only while that context is current.
#include <cstdint>

// The view that places an object (the chart window's presentation library),
// handed through render() to draw(); objects that need none ignore it.
class ChartView;
struct GLUquadric;

// What objects reach of the window that draws them: its two GLU quadrics
// (smooth normals), one oriented inside and one outside.
class OGLHost {
public:
    virtual ~OGLHost() = default;
    virtual GLUquadric* getInsideQuadric() const = 0;
    virtual GLUquadric* getOutsideQuadric() const = 0;
};

class OGLObject {
public:
    // Display lists as the kernel setting says now.
    OGLObject();
    virtual ~OGLObject();
    OGLObject(const OGLObject&) = delete;
    OGLObject& operator=(const OGLObject&) = delete;

    // Takes a changed display-list setting, compiles when there is no list, and
    // replays the list. Needs a current context.
    void render(const ChartView* context = nullptr);
    // A new list of the drawing (lists on), or the drawing itself (lists off).
    // Without a list name (glGenLists gave 0) nothing is drawn.
    void compile(const ChartView* context);

    void setHost(OGLHost* objectHost) { host = objectHost; }
    OGLHost* getHost() const { return host; }
    bool getUseDisplayList() const { return useDisplayList; }
    // 0 when there is none.
    unsigned getDisplayListId() const { return displayList; }
    // Deletes the list (when it exists in the current context); the next render
    // compiles anew.
    void dropDisplayList();

protected:
    // The object's OpenGL drawing.
    virtual void draw(const ChartView* context) = 0;
    // Work that must stay out of display lists (texture uploads); render runs
    // it before the list is compiled or replayed.
    virtual void prepare() {}

private:
    OGLHost* host = nullptr;
    bool useDisplayList;
    unsigned displayList = 0;
    // The serial of the context the list was made in (OffscreenGLContext).
    std::uint64_t listContext = 0;
};

// An OpenGL colour channel of a colour byte: byte / 256 (255 gives 0.99609375).
inline float colorByteToFloat(std::uint8_t value) { return static_cast<float>(value) / 256.0f; }
