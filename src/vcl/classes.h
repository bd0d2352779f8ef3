// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace quorvane::vcl {

// The base of every object that raises events; handlers receive it as their Sender.
class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A list of texts a control shows.
class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual void Add(const std::string& text) = 0;
  virtual int Count() const = 0;
  virtual std::string Strings(int index) const = 0;
};

// A point and a rectangle in pixels; Right and Bottom lie just outside the rectangle.
struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

}  // namespace quorvane::vcl
