// Counts of what a process holds: kernel handles, GDI objects and USER objects, each
// read in more than one way. Under Wine the platform's own counters may read 0 whatever
// the process holds, so every counter is first checked against objects made on purpose.
#pragma once

#include <string>
#include <vector>

namespace strain {

enum class Kind { KernelHandles, GdiObjects, UserObjects };

struct Counter {
  Kind kind;
  const char* name;     // how it counts, for messages
  long (*read)();       // the current count; negative when the read failed
};

// Every counter this file knows, the platform's own first.
const std::vector<Counter>& AllCounters();

const char* KindName(Kind kind);

// Whether a counter can show growth: it must rise by at least `made` while that many
// objects of its kind are held. `detail` says what was seen.
bool CountsGrowth(const Counter& counter, std::string& detail);

}  // namespace strain
