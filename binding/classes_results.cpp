/* placeholder */
#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {

void addResultsClasses(std::vector<ClassDef> &) {}

} // namespace Quorvex::Binding
