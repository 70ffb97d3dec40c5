/* placeholder */
#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {

void addEngineClasses(std::vector<ClassDef> &) {}

} // namespace Quorvex::Binding
