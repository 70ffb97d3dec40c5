/* placeholder */
#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {

void addConfigClasses(std::vector<ClassDef> &) {}

} // namespace Quorvex::Binding
