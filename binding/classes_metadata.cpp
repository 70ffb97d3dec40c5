/* placeholder */
#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {

void addMetaDataClasses(std::vector<ClassDef> &) {}

} // namespace Quorvex::Binding
