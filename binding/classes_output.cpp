/* placeholder */
#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {

void addOutputClasses(std::vector<ClassDef> &) {}

} // namespace Quorvex::Binding
