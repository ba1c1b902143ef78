// Three-component vector maths, written once for the modules that do
// geometry: G_VEC3 in double precision (navigation, vector figures) and the
// GPU's float G_VECTOR, computed in float as the cameras are.
#pragma once

#include <cmath>

#include "sketra.h"

namespace sketra {

struct G_VEC3 {
    double x, y, z;
};

inline G_VEC3 operator+(G_VEC3 p, G_VEC3 q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
inline G_VEC3 operator-(G_VEC3 p, G_VEC3 q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
inline G_VEC3 operator*(G_VEC3 p, double s) { return {p.x * s, p.y * s, p.z * s}; }
inline double dot(G_VEC3 p, G_VEC3 q) { return p.x * q.x + p.y * q.y + p.z * q.z; }
inline G_VEC3 cross(G_VEC3 p, G_VEC3 q) {
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
inline double length(G_VEC3 p) { return std::sqrt(dot(p, p)); }
// The unit vector along p, or zero for a zero vector.
inline G_VEC3 normalized(G_VEC3 p) {
    const double l = length(p);
    return l > 0.0 ? p * (1.0 / l) : G_VEC3{0.0, 0.0, 0.0};
}
inline G_VEC3 vec3(G_VECTOR p) { return {p.x, p.y, p.z}; }
inline G_VECTOR to_vector(G_VEC3 p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

inline G_VECTOR sub(G_VECTOR p, G_VECTOR q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
inline G_VECTOR scaled(G_VECTOR p, float s) { return {p.x * s, p.y * s, p.z * s}; }
inline float dot(G_VECTOR p, G_VECTOR q) { return p.x * q.x + p.y * q.y + p.z * q.z; }
inline G_VECTOR cross(G_VECTOR p, G_VECTOR q) {
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
inline float length(G_VECTOR p) { return std::sqrt(dot(p, p)); }

}  // namespace sketra
