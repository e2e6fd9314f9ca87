// The Delaunay triangulation on CGAL. Each vertex carries the index of the input
// point it was made from, so the mesh can keep the input order, and that
// point's height, so a face gives its normal without a look-up. Points are
// inserted in spatial order (as CGAL's own range insertion does); an exact
// duplicate lands on the existing vertex, which keeps the smallest input index,
// so the first of equal points is the one in the mesh and the others join no
// triangle, whatever the insertion order.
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
struct Sounding {
    int index = 0;
    float z = 0.0f;
};

using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<Sounding, Kernel>;
using FaceBase = CGAL::Triangulation_face_base_2<Kernel>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Triangulation = CGAL::Delaunay_triangulation_2<Kernel, DataStructure>;
using Point = Kernel::Point_2;

void insertInSpatialOrder(Triangulation& dt, const std::vector<Point3D>& input) {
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

    Triangulation::Face_handle hint;
    for (const auto& [point, sounding] : points) {
        const auto before = dt.number_of_vertices();
        const Triangulation::Vertex_handle v = dt.insert(point, hint);
        if (dt.number_of_vertices() > before || sounding.index < v->info().index) v->info() = sounding;
        hint = v->face();
    }
}

// The hull as a ring of segments with the inside on the left, starting at the
// hull vertex of the smallest input index.
std::vector<int> hullRing(const Triangulation& dt) {
    std::unordered_map<int, int> next;
    int start = -1;
    const auto infinite = dt.infinite_vertex();
    auto face = dt.incident_faces(infinite), end = face;
    do {
        const int i = face->index(infinite);
        const int from = face->vertex(Triangulation::cw(i))->info().index;
        const int to = face->vertex(Triangulation::ccw(i))->info().index;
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
    insertInSpatialOrder(dt, input);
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

    // One pass over the faces gives the triangles, their normals and the edges:
    // an edge is listed by the face of the lower address. Only the address of a
    // neighbour is compared, so no neighbour is read; an edge whose other face
    // is infinite and of the lower address is listed in the pass over the hull.
    // A corner's coordinates come from its vertex, as the same floats that
    // the point list holds, so the normals are those of the finished lists.
    const std::size_t faces = dt.number_of_faces();
    const std::size_t hull = dt.degree(dt.infinite_vertex());
    std::vector<int> triangles;
    std::vector<int> edges;
    reserveInHugePages(triangles, faces * 3);
    reserveInHugePages(edges, (faces + hull) * 3 - hull * 2);
    VertexNormalSum normals(input.size());
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
        int corner[3];
        float xyz[3][3];
        for (int k = 0; k < 3; ++k) {
            const Triangulation::Vertex_handle v = f->vertex(k);
            corner[k] = v->info().index;
            xyz[k][0] = static_cast<float>(v->point().x());
            xyz[k][1] = static_cast<float>(v->point().y());
            xyz[k][2] = v->info().z;
        }
        triangles.insert(triangles.end(), corner, corner + 3);
        normals.addTriangle(corner[0], corner[1], corner[2], xyz[0], xyz[1], xyz[2]);
        for (int i = 0; i < 3; ++i) {
            if (&*f < &*f->neighbor(i)) {
                edges.push_back(corner[Triangulation::cw(i)]);
                edges.push_back(corner[Triangulation::ccw(i)]);
            }
        }
    }
    const auto infinite = dt.infinite_vertex();
    auto outside = dt.incident_faces(infinite), end = outside;
    do {
        const int i = outside->index(infinite);
        const Triangulation::Face_handle inside = outside->neighbor(i);
        if (&*inside > &*outside) {
            const int j = inside->index(outside);
            edges.push_back(inside->vertex(Triangulation::cw(j))->info().index);
            edges.push_back(inside->vertex(Triangulation::ccw(j))->info().index);
        }
    } while (++outside != end);

    std::vector<int> segments = hullRing(dt);
    triangulationData.setMesh(TriangleMesh(std::move(points), std::move(normals), std::move(edges),
                                           std::move(segments), std::move(triangles)));
    triangulated = true;
}
