// What a Windows program or DLL asks of the system, read from its file: the
// DLLs it imports and the application manifest it carries. Reads the PE
// headers, the import and delay-import tables and the resource tree; throws
// E2eError on a file that is not a well-formed PE image.
#pragma once

#include <string>
#include <vector>

namespace vemtra_e2e {

struct PeFacts {
  std::vector<std::string> imports;  // DLL names as written, imports then delay imports
  std::string manifest;              // the RT_MANIFEST resource's text; "" when there is none
};

PeFacts ReadPeFacts(const std::string& bytes);

}  // namespace vemtra_e2e
