#include "TriangleAPI/TriangleAPI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Edge = std::pair<int, int>;

Edge undirected(int a, int b) { return a < b ? Edge(a, b) : Edge(b, a); }

double cross(const std::vector<float>& p, int o, int a, int b) {
    const double ax = p[a * 3] - p[o * 3], ay = p[a * 3 + 1] - p[o * 3 + 1];
    const double bx = p[b * 3] - p[o * 3], by = p[b * 3 + 1] - p[o * 3 + 1];
    return ax * by - ay * bx;
}

// The properties every mesh of the wrapper must have: counter-clockwise
// triangles, each finite edge listed once (smaller index first) and exactly the
// triangles' edges, the hull as one closed counter-clockwise ring of triangle
// edges, and the normals those that the lists themselves give.
void expectWellFormed(const TriangleMesh& mesh) {
    const std::vector<float>& p = mesh.getPoints();
    const std::vector<int>& t = mesh.getTriangles();
    std::map<Edge, int> triangleEdgeUses;
    for (int i = 0; i < mesh.getNumberOfTriangles(); ++i) {
        const int a = t[i * 3], b = t[i * 3 + 1], c = t[i * 3 + 2];
        EXPECT_GT(cross(p, a, b, c), 0.0) << "triangle " << i << " is not counter-clockwise";
        ++triangleEdgeUses[undirected(a, b)];
        ++triangleEdgeUses[undirected(b, c)];
        ++triangleEdgeUses[undirected(c, a)];
    }
    std::set<Edge> edges;
    for (int i = 0; i < mesh.getNumberOfEdges(); ++i) {
        const int from = mesh.getEdges()[i * 2], to = mesh.getEdges()[i * 2 + 1];
        EXPECT_LT(from, to) << "edge " << i;
        EXPECT_TRUE(edges.insert(undirected(from, to)).second) << "edge listed twice";
    }
    std::set<Edge> fromTriangles;
    for (const auto& [edge, uses] : triangleEdgeUses) fromTriangles.insert(edge);
    EXPECT_EQ(edges, fromTriangles);

    const std::vector<int>& s = mesh.getSegments();
    double twiceArea = 0.0;
    for (int i = 0; i < mesh.getNumberOfSegments(); ++i) {
        const int from = s[i * 2], to = s[i * 2 + 1];
        EXPECT_EQ(triangleEdgeUses[undirected(from, to)], 1) << "hull segment is not a boundary edge";
        EXPECT_EQ(from, s[((i + mesh.getNumberOfSegments() - 1) % mesh.getNumberOfSegments()) * 2 + 1])
            << "hull ring broken at " << i;
        twiceArea += double(p[from * 3]) * p[to * 3 + 1] - double(p[to * 3]) * p[from * 3 + 1];
    }
    EXPECT_GT(twiceArea, 0.0) << "hull ring is not counter-clockwise";
    int boundaryEdges = 0;
    for (const auto& [edge, uses] : triangleEdgeUses) boundaryEdges += uses == 1;
    EXPECT_EQ(boundaryEdges, mesh.getNumberOfSegments());

    // The triangulation sums the normals on its own; they must be the lists'
    // to the bit, as a mesh made from the lists computes them.
    const TriangleMesh fromLists(mesh.getPoints(), mesh.getEdges(), mesh.getSegments(), mesh.getTriangles());
    EXPECT_EQ(mesh.getNormals(), fromLists.getNormals());
}

const TriangleMesh& triangulate(Delaunay& d, const std::vector<Point3D>& points) {
    d.setInputPoints(points);
    return d.getTriangleMesh();
}

} // namespace

TEST(DelaunayTest, SquareGivesTwoTrianglesFiveEdgesFourHullSegmentsAndUpNormals) {
    Delaunay d;
    const TriangleMesh& mesh = triangulate(d, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}});
    ASSERT_TRUE(d.isTriangulated());
    EXPECT_EQ(mesh.getNumberOfPoints(), 4);
    EXPECT_EQ(mesh.getNumberOfTriangles(), 2);
    EXPECT_EQ(mesh.getNumberOfEdges(), 5);
    EXPECT_EQ(mesh.getNumberOfSegments(), 4);
    EXPECT_EQ(mesh.getPoints(), (std::vector<float>{0, 0, 1, 10, 0, 1, 10, 10, 1, 0, 10, 1}));
    expectWellFormed(mesh);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(mesh.getNormals()[i * 3], 0.0f);
        EXPECT_FLOAT_EQ(mesh.getNormals()[i * 3 + 1], 0.0f);
        EXPECT_FLOAT_EQ(mesh.getNormals()[i * 3 + 2], 1.0f);
    }
    // The ring starts at the hull point of the smallest index.
    EXPECT_EQ(mesh.getSegments(), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0}));
    // After the mesh is made the box describes it and the input list is gone.
    EXPECT_TRUE(d.getTriangulationData().getPoints().empty());
    EXPECT_EQ(d.getTriangulationData().maxX, 10.0);
}

TEST(DelaunayTest, InputsThatGiveNoTriangle) {
    struct Case {
        const char* name;
        std::vector<Point3D> points;
        bool triangulated;
    };
    const Case cases[] = {
        {"no point", {}, false},
        {"two points", {{0, 0, 0}, {1, 1, 1}}, false},
        {"three on a line", {{0, 0, 0}, {1, 1, 5}, {2, 2, 9}}, true},
        {"five on a line, one repeated", {{0, 0, 0}, {3, 0, 1}, {1, 0, 2}, {3, 0, 3}, {-7, 0, 4}}, true},
        {"three times the same point", {{4, 4, 0}, {4, 4, 1}, {4, 4, 2}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Delaunay d;
        const TriangleMesh& mesh = triangulate(d, c.points);
        EXPECT_EQ(mesh.getNumberOfPoints(), 0);
        EXPECT_EQ(mesh.getNumberOfTriangles(), 0);
        EXPECT_EQ(mesh.getNumberOfEdges(), 0);
        EXPECT_EQ(mesh.getNumberOfSegments(), 0);
        EXPECT_EQ(d.isTriangulated(), c.triangulated);
        // The box still describes the input.
        if (!c.points.empty()) {
            EXPECT_EQ(d.getMinZ(), c.points.front().z);
        }
    }
}

TEST(DelaunayTest, ExactDuplicateKeepsItsPlaceButJoinsNoTriangle) {
    // The repeated point (5, 4) comes first in input order in one case and
    // last in the other: the earlier of the two always carries the triangles.
    for (const bool repeatFirst : {false, true}) {
        SCOPED_TRACE(repeatFirst ? "z 7 given before z 3" : "z 7 given after z 3");
        std::vector<Point3D> points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 4, 3}};
        if (repeatFirst) points.insert(points.begin(), Point3D(5, 4, 7));
        else points.push_back({5, 4, 7});
        const int earlier = repeatFirst ? 0 : 4;
        const int later = 5;
        Delaunay d;
        const TriangleMesh& mesh = triangulate(d, points);
        ASSERT_EQ(mesh.getNumberOfPoints(), 6);
        EXPECT_EQ(mesh.getPoints()[later * 3 + 2], repeatFirst ? 3.0f : 7.0f) << "input order kept";
        EXPECT_EQ(mesh.getNumberOfTriangles(), 4);
        for (int index : mesh.getTriangles()) EXPECT_NE(index, later);
        for (int index : mesh.getEdges()) EXPECT_NE(index, later);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.getNormals()[later * 3 + k], 0.0f);
        EXPECT_GT(mesh.getNormals()[earlier * 3 + 2], 0.0f);
        expectWellFormed(mesh);
    }
}

TEST(DelaunayTest, RepeatedPointsJoinTheMeshAsTheirFirstCopyOnly) {
    // On a coarse grid many points repeat, some three or four times, in every
    // order of input and insertion; each copy has a height of its own.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> cell(0, 14);
    std::vector<Point3D> points;
    for (int i = 0; i < 300; ++i) points.emplace_back(cell(random), cell(random), i * 0.25);
    Delaunay d;
    const TriangleMesh& mesh = triangulate(d, points);
    ASSERT_EQ(mesh.getNumberOfPoints(), 300);
    expectWellFormed(mesh);

    std::map<std::pair<double, double>, int> firstCopy;
    for (int i = 0; i < 300; ++i) firstCopy.emplace(std::pair(points[i].x, points[i].y), i);
    const std::set<int> used(mesh.getTriangles().begin(), mesh.getTriangles().end());
    for (int i = 0; i < 300; ++i) {
        const bool first = firstCopy.at({points[i].x, points[i].y}) == i;
        EXPECT_EQ(used.count(i), first ? 1u : 0u) << "point " << i;
        EXPECT_EQ(mesh.getPoints()[i * 3 + 2], static_cast<float>(points[i].z)) << "point " << i;
        if (!first) {
            EXPECT_EQ(mesh.getNormals()[i * 3 + 2], 0.0f) << "point " << i;
        }
    }
}

TEST(DelaunayTest, RandomPointsGiveAWellFormedDelaunayMesh) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
    std::vector<Point3D> points;
    for (int i = 0; i < 300; ++i) points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    // A few points on a grid make cocircular quadruples.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) points.emplace_back(600 + i * 10, j * 10, 0);
    Delaunay d;
    const TriangleMesh& mesh = triangulate(d, points);
    expectWellFormed(mesh);
    const int v = mesh.getNumberOfPoints(), h = mesh.getNumberOfSegments();
    EXPECT_EQ(mesh.getNumberOfTriangles(), 2 * v - 2 - h);
    EXPECT_EQ(mesh.getNumberOfEdges(), 3 * v - 3 - h);

    // No point lies strictly inside a triangle's circumcircle (checked on the
    // input doubles, which the triangulation worked on).
    const std::vector<int>& t = mesh.getTriangles();
    for (int i = 0; i < mesh.getNumberOfTriangles(); ++i) {
        const Point3D& a = points[t[i * 3]];
        const Point3D& b = points[t[i * 3 + 1]];
        const Point3D& c = points[t[i * 3 + 2]];
        for (int k = 0; k < v; ++k) {
            const double adx = a.x - points[k].x, ady = a.y - points[k].y;
            const double bdx = b.x - points[k].x, bdy = b.y - points[k].y;
            const double cdx = c.x - points[k].x, cdy = c.y - points[k].y;
            const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) -
                               (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                               (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
            const double scale = adx * adx + ady * ady + bdx * bdx + bdy * bdy + cdx * cdx + cdy * cdy;
            ASSERT_LE(det, 1e-12 * scale * scale) << "point " << k << " inside the circle of triangle " << i;
        }
    }
}

TEST(DelaunayTest, NormalsOfAPlaneAndOfAPyramid) {
    // z = x over a square: every normal is (-1, 0, 1) / sqrt 2.
    Delaunay plane;
    const TriangleMesh& tilted = triangulate(plane, {{0, 0, 0}, {4, 0, 4}, {4, 4, 4}, {0, 4, 0}, {2, 1, 2}});
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(tilted.getNormals()[i * 3], -std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(tilted.getNormals()[i * 3 + 1], 0.0, 1e-6);
        EXPECT_NEAR(tilted.getNormals()[i * 3 + 2], std::sqrt(0.5), 1e-6);
    }
    // A pyramid: the apex averages four slopes to straight up, a base corner its two.
    Delaunay pyramid;
    const TriangleMesh& apex = triangulate(pyramid, {{0, 0, 0}, {4, 0, 0}, {2, 2, 2}, {0, 4, 0}, {4, 4, 0}});
    EXPECT_NEAR(apex.getNormals()[2 * 3], 0.0, 1e-6);
    EXPECT_NEAR(apex.getNormals()[2 * 3 + 1], 0.0, 1e-6);
    EXPECT_NEAR(apex.getNormals()[2 * 3 + 2], 1.0, 1e-6);
    EXPECT_NEAR(apex.getNormals()[0], -1 / std::sqrt(6.0), 1e-6);
    EXPECT_NEAR(apex.getNormals()[1], -1 / std::sqrt(6.0), 1e-6);
    EXPECT_NEAR(apex.getNormals()[2], 2 / std::sqrt(6.0), 1e-6);
}

TEST(DelaunayTest, BoxBeforeAndAfterTriangulation) {
    Delaunay d;
    EXPECT_EQ(d.getMinZ(), 3.4028234663852886e38);
    EXPECT_EQ(d.getMaxZ(), -3.4028234663852886e38);
    d.setInputPoints({{0, 0, -2.5}, {1, 0, 4}, {0, 1, 1}});
    EXPECT_FALSE(d.isTriangulated());
    EXPECT_EQ(d.getMinZ(), -2.5) << "no triangulation forced";
    EXPECT_FALSE(d.isTriangulated());
    EXPECT_EQ(d.getTriangulationData().getMesh().getNumberOfTriangles(), 1);
    EXPECT_EQ(d.getMaxZ(), 4.0);
    // New input drops the mesh until the next demand.
    d.setInputPoints({{0, 0, 9}});
    EXPECT_FALSE(d.isTriangulated());
    EXPECT_EQ(d.getMinZ(), 9.0);
    EXPECT_EQ(d.getTriangleMesh().getNumberOfPoints(), 0);
    EXPECT_FALSE(d.isTriangulated()) << "too few points are tried again at the next demand";
}
