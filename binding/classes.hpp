/* The class groups of the module. Each group adds the definitions of its classes; the
 * module exports them in its fixed order. */
#pragma once

#include <vector>

#include "call.hpp"

namespace Quorvex::Binding {

// MapStringStringSwig, VectorStringSwig, UTF8StringSwig.
void addContainerClasses(std::vector<ClassDef> &out);
// RequiredPropertiesConfigSwig, ConfigBaseSwig, ConfigDeviceDetectionSwig,
// CollectionConfigSwig, ConfigHashSwig.
void addConfigClasses(std::vector<ClassDef> &out);
// The five value classes, ResultsBaseSwig, ResultsDeviceDetectionSwig, ResultsHashSwig,
// EvidenceBaseSwig, EvidenceDeviceDetectionSwig.
void addResultsClasses(std::vector<ClassDef> &out);
// Date, the metadata records, ValueMetaDataKeySwig, the four collections, MetaDataSwig.
void addMetaDataClasses(std::vector<ClassDef> &out);
// EngineBaseSwig, EngineDeviceDetectionSwig, EngineHashSwig.
void addEngineClasses(std::vector<ClassDef> &out);
// ResultsHashSerializer, Transform.
void addOutputClasses(std::vector<ClassDef> &out);

} // namespace Quorvex::Binding
