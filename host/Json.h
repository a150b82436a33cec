/*
 * Builds JSON text in one string, without indentation, through calls that can be chained. Each key
 * and value first goes through Separate, which decides on the comma from a stack with one flag per
 * open container. A key also marks that its value follows, so no comma comes between the two.
 * Nesting is the caller's part: brackets are written as asked for, so each Begin needs its own
 * End.
 */
#pragma once
// A small JSON writer: objects, arrays, strings, numbers (non-finite ones become null), booleans.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

class JsonWriter {
public:
  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  JsonWriter& Key(const std::string& key) {
    Separate();
    Quote(key);
    mText += ':';
    mAfterKey = true;
    return *this;
  }
  JsonWriter& String(const std::string& value) {
    Separate();
    Quote(value);
    return *this;
  }
  JsonWriter& Number(double value) {
    Separate();
    if (!std::isfinite(value)) {
      mText += "null";
      return *this;
    }
    char text[32];
    // Whole numbers below 1e15 are written out in full here: for 44100 the search below would
    // settle on 4.41e+04.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
      std::snprintf(text, sizeof text, "%.0f", value);
      mText += text;
      return *this;
    }
    // Seventeen significant digits restore any double, so this is the fallback. For 0.1 it reads
    // 0.10000000000000001, but precision 1 already gives 0.1.
    std::snprintf(text, sizeof text, "%.17g", value);
    // The shortest text that reads back as the same double.
    for (int precision = 1; precision < 17; ++precision) {
      char shorter[32];
      std::snprintf(shorter, sizeof shorter, "%.*g", precision, value);
      if (std::strtod(shorter, nullptr) == value) {
        mText += shorter;
        return *this;
      }
    }
    mText += text;
    return *this;
  }
  JsonWriter& Bool(bool value) {
    Separate();
    mText += value ? "true" : "false";
    return *this;
  }
  JsonWriter& Null() {
    Separate();
    mText += "null";
    return *this;
  }
  const std::string& Text() const { return mText; }

private:
  JsonWriter& Open(char bracket) {
    Separate();
    mText += bracket;
    mFirst.push_back(true);
    return *this;
  }
  JsonWriter& Close(char bracket) {
    mText += bracket;
    if (!mFirst.empty()) mFirst.pop_back();
    return *this;
  }
  // A comma before every value but the first of its container; none right after a key.
  void Separate() {
    // The key has already written the comma and cleared the container's flag, so its value only
    // uses up the mark.
    if (mAfterKey) {
      mAfterKey = false;
      return;
    }
    if (mFirst.empty()) return;
    if (!mFirst.back()) mText += ',';
    mFirst.back() = false;
  }
  void Quote(const std::string& value) {
    mText += '"';
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters and pass
    // unchanged.
    for (unsigned char c : value) {
      switch (c) {
        case '"': mText += "\\\""; break;
        case '\\': mText += "\\\\"; break;
        case '\n': mText += "\\n"; break;
        case '\r': mText += "\\r"; break;
        case '\t': mText += "\\t"; break;
        default:
          if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            mText += escaped;
          } else {
            mText += static_cast<char>(c);
          }
      }
    }
    mText += '"';
  }

  std::string mText;
  // One entry per open container, true until its first key or value.
  std::vector<bool> mFirst;
  bool mAfterKey = false;
};
