#pragma once
// Small value types for positions: world vectors in floats, grid coordinates in ints.

namespace Mahjong {

struct Vector2 {
  float x = 0, y = 0;
  friend bool operator==(const Vector2&, const Vector2&) = default;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vector3&, const Vector3&) = default;
  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator*(float k) const { return {x * k, y * k, z * k}; }
};

struct Vector2Int {
  int x = 0, y = 0;
  friend bool operator==(const Vector2Int&, const Vector2Int&) = default;
};

struct Vector3Int {
  int x = 0, y = 0, z = 0;
  friend bool operator==(const Vector3Int&, const Vector3Int&) = default;
};

}  // namespace Mahjong
