// Counts heap allocations made through operator new while armed, so a test can show that a call
// works in buffers allocated beforehand.
#pragma once

namespace ZORAVEL {

class AllocationCounter {
 public:
  AllocationCounter();   // starts counting from zero
  ~AllocationCounter();  // stops counting
  int count() const;
};

}  // namespace ZORAVEL
