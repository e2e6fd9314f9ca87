#pragma once
// The window-sized pictures of the recorded tracks: their pixels are mapped
// from the system, and the memory of a picture gone is kept for the next one
// of its size as long as the pictures living and kept number no more than the
// most the track layer holds at once; beyond that, and when the window's size
// changes, it goes back to the system. So the pictures' memory levels off at
// that many pictures, and a new picture seldom maps fresh pages (each first
// touch of one costs a fault).
//
// They are not taken from the heap: a picture freed by the GUI thread went
// back to the heap of the thread that drew it, where glibc keeps it, and the
// small allocations of the next paints took bites out of it, so that the
// next picture of the same size no longer fit and took fresh memory: the
// program grew by a picture at a time.
#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

class TrackPictures {
public:
    // most: the pictures living and kept for reuse, at most.
    explicit TrackPictures(std::size_t most);

    // A transparent picture of that many device pixels, a null picture when
    // the system has no memory for it. Any thread may make one, and the last
    // copy of a picture may go on any thread.
    QImage make(QSize pixels, qreal pixelRatio);
    // The pictures made that still live, and the most that lived at once.
    std::size_t held() const;
    std::size_t mostHeld() const;
    // The bytes of the pictures living and kept for reuse.
    std::size_t mappedBytes() const;

    struct Store;

private:
    // Shared with the pictures: one may outlive the maker.
    std::shared_ptr<Store> store;
};
