// The Delaunay triangulation on CGAL. Points are inserted in spatial order (as
// CGAL's own range insertion does). Each vertex carries its place in that order
// and its point's height: the place leads to the input index, so the mesh keeps
// the input order, and lets the normals be summed in memory that follows the
// mesh rather than the input; the height lets a face give its normal without a
// look-up. An exact duplicate lands on the existing vertex, which keeps the
// smallest input index, so the first of equal points is the one in the mesh and
// the others join no triangle, whatever the insertion order.
#include "TriangleAPI/TriangleAPI.h"

#include "TriangleAPI/HugePages.h"
#include "TriangleAPI/VertexNormalSum.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <unordered_map>
#include <utility>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// A point's place in the insertion order (or its input index before the sort)
// and its height as the mesh's point list holds it.
struct Sounding {
    int place = 0;
    float z = 0.0f;
};

using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<Sounding, Kernel>;
using FaceBase = CGAL::Triangulation_face_base_2<Kernel>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Triangulation = CGAL::Delaunay_triangulation_2<Kernel, DataStructure>;
using Point = Kernel::Point_2;

// Inserts the input and gives the input index of each place in the insertion
// order. It is a permutation: where a duplicate gives its vertex a smaller
// index, the two places trade indices.
std::vector<int> insertInSpatialOrder(Triangulation& dt, const std::vector<Point3D>& input) {
    // The points are sorted together with their indices and heights, so the
    // sort moves whole records through memory as CGAL's own range insertion
    // does (a pair of a point and 8 bytes is no larger than one with an int).
    using Indexed = std::pair<Point, Sounding>;
    std::vector<Indexed> points;
    reserveInHugePages(points, input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        points.emplace_back(Point(input[i].x, input[i].y), Sounding{static_cast<int>(i), static_cast<float>(input[i].z)});
    using SortTraits = CGAL::Spatial_sort_traits_adapter_2<Kernel, CGAL::First_of_pair_property_map<Indexed>>;
    CGAL::spatial_sort(points.begin(), points.end(), SortTraits());

    std::vector<int> indexOfPlace;
    reserveInHugePages(indexOfPlace, points.size());
    Triangulation::Face_handle hint;
    for (const auto& [point, sounding] : points) {
        const int place = static_cast<int>(indexOfPlace.size());
        indexOfPlace.push_back(sounding.place);
        const auto before = dt.number_of_vertices();
        const Triangulation::Vertex_handle v = dt.insert(point, hint);
        if (dt.number_of_vertices() > before) {
            v->info() = {place, sounding.z};
        } else if (int& kept = indexOfPlace[static_cast<std::size_t>(v->info().place)]; sounding.place < kept) {
            std::swap(kept, indexOfPlace.back());
            v->info().z = sounding.z;
        }
        hint = v->face();
    }
    return indexOfPlace;
}

// The hull as a ring of segments with the inside on the left, starting at the
// hull vertex of the smallest input index.
std::vector<int> hullRing(const Triangulation& dt, const std::vector<int>& indexOfPlace) {
    const auto indexOf = [&](Triangulation::Vertex_handle v) {
        return indexOfPlace[static_cast<std::size_t>(v->info().place)];
    };
    std::unordered_map<int, int> next;
    int start = -1;
    const auto infinite = dt.infinite_vertex();
    auto face = dt.incident_faces(infinite), end = face;
    do {
        const int i = face->index(infinite);
        const int from = indexOf(face->vertex(Triangulation::cw(i)));
        const int to = indexOf(face->vertex(Triangulation::ccw(i)));
        next.emplace(from, to);
        if (start < 0 || from < start) start = from;
    } while (++face != end);

    std::vector<int> segments;
    segments.reserve(next.size() * 2);
    int from = start;
    for (std::size_t k = 0; k < next.size(); ++k) {
        const int to = next.at(from);
        segments.push_back(from);
        segments.push_back(to);
        from = to;
    }
    return segments;
}

} // namespace

void Delaunay::triangulate() {
    const std::vector<Point3D>& input = triangulationData.getPoints();
    if (input.size() < 3) return;

    Triangulation dt;
    const std::vector<int> indexOfPlace = insertInSpatialOrder(dt, input);
    if (dt.dimension() < 2) {
        // All points on one line: no triangle. The input stays as it is and is
        // not tried again until new points come.
        triangulated = true;
        return;
    }

    std::vector<float> points;
    reserveInHugePages(points, input.size() * 3);
    for (const Point3D& p : input) {
        points.push_back(static_cast<float>(p.x));
        points.push_back(static_cast<float>(p.y));
        points.push_back(static_cast<float>(p.z));
    }

    // One pass over the faces gives the triangles, their normals and the edges.
    // The two faces of an edge pass it in opposite directions, so it is listed
    // by the one that passes it from the smaller index to the larger, without
    // reading the other; an edge that only the infinite side passes that way is
    // a hull segment, which the ring passes in the infinite side's direction.
    // Every edge is thus listed once, smaller index first.
    // A corner's coordinates come from its vertex, as the same floats that the
    // point list holds, and every point's normal sums its triangles in the same
    // order as over the finished lists, so the normals are theirs to the bit.
    const std::size_t faces = dt.number_of_faces();
    const std::size_t hull = dt.degree(dt.infinite_vertex());
    std::vector<int> triangles;
    std::vector<int> edges;
    reserveInHugePages(triangles, faces * 3);
    reserveInHugePages(edges, (faces + hull) * 3 - hull * 2);
    VertexNormalSum normals(indexOfPlace.size());
    // The faces lie in memory in the order they are read, their vertices and
    // sums do not: the vertices of a face some way ahead are fetched early, and
    // once they are in, that face's sums, so the loop seldom waits on memory.
    constexpr int Lookahead = 16;
    const auto end = dt.finite_faces_end();
    auto ahead = dt.finite_faces_begin(), halfAhead = ahead;
    for (int k = 0; k < Lookahead && ahead != end; ++k, ++ahead)
        if (k < Lookahead / 2) ++halfAhead;
    for (auto f = dt.finite_faces_begin(); f != end; ++f) {
        if (ahead != end) {
            for (int k = 0; k < 3; ++k) __builtin_prefetch(&*ahead->vertex(k));
            ++ahead;
        }
        if (halfAhead != end) {
            for (int k = 0; k < 3; ++k) normals.prefetch(halfAhead->vertex(k)->info().place);
            ++halfAhead;
        }
        int place[3];
        int corner[3];
        float xyz[3][3];
        for (int k = 0; k < 3; ++k) {
            const Triangulation::Vertex_handle v = f->vertex(k);
            place[k] = v->info().place;
            corner[k] = indexOfPlace[static_cast<std::size_t>(place[k])];
            xyz[k][0] = static_cast<float>(v->point().x());
            xyz[k][1] = static_cast<float>(v->point().y());
            xyz[k][2] = v->info().z;
        }
        triangles.insert(triangles.end(), corner, corner + 3);
        normals.addTriangle(place[0], place[1], place[2], xyz[0], xyz[1], xyz[2]);
        for (int i = 0; i < 3; ++i) {
            const int from = corner[Triangulation::cw(i)], to = corner[Triangulation::ccw(i)];
            if (from < to) {
                edges.push_back(from);
                edges.push_back(to);
            }
        }
    }
    std::vector<int> segments = hullRing(dt, indexOfPlace);
    for (std::size_t k = 0; k < segments.size(); k += 2) {
        if (segments[k] < segments[k + 1]) {
            edges.push_back(segments[k]);
            edges.push_back(segments[k + 1]);
        }
    }
    triangulationData.setMesh(TriangleMesh(std::move(points), std::move(normals).finish(indexOfPlace),
                                           std::move(edges), std::move(segments), std::move(triangles)));
    triangulated = true;
}
