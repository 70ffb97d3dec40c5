/* The configuration classes: required properties, the collection setting handle, and
 * the engine configurations (base, device-detection tier, hash). */
#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {
namespace {

using namespace Quorvex::Common;

#ifdef QVX_HAVE_REQUIRED
// Script supplies the property names at construction: the two constructors differ by argument
// count, and the table lists a reader but no setter.
ClassDef requiredPropertiesClass() {
	return ClassDef{"RequiredPropertiesConfigSwig", T_RequiredPropertiesConfig,
		&deleteAs<RequiredPropertiesConfig>, nullptr, true,
		{
			{0, [](Call &c) {
				RequiredPropertiesConfig *p = nullptr;
				// p stays null until the native constructor has finished, and native returns false
				// when it throws, so construct is not reached with a missing object and the
				// exception has been reported by then.
				if (c.native([&] { p = new RequiredPropertiesConfig(); })) c.construct(p, T_RequiredPropertiesConfig);
			}},
			{1, [](Call &c) {
				StringVector *names;
				// nullable keeps its default of true here, so a null argument passes the
				// conversion and reaches the native constructor as a null pointer. A value of
				// another type is reported and ends the call.
				if (!c.object(0, T_VectorString, "std::vector< std::string > const *", names)) return;
				RequiredPropertiesConfig *p = nullptr;
				if (c.native([&] { p = new RequiredPropertiesConfig(names); })) {
					c.construct(p, T_RequiredPropertiesConfig);
				}
			}},
		},
		{
			{"getProperties", {{0, [](Call &c) {
				RequiredPropertiesConfig *p;
				// self casts the converted void pointer to whatever type p has, so the type id and
				// the declared type of p must name the same class. The compiler cannot check that
				// pairing in any of these wrappers.
				if (!c.self(T_RequiredPropertiesConfig, "RequiredPropertiesConfig *", p)) return;
				StringVector *out = nullptr;
				// The names go into a heap list of their own, which the proxy then owns (the true
				// below). Script may change or outlive that list without touching the
				// configuration.
				if (c.native([&] { out = new StringVector(p->getProperties()); })) {
					c.retObject(out, T_VectorString, true);
				}
			}}}},
		}};
}
#endif

#ifdef QVX_HAVE_COLLECTION_CONFIG
constexpr const char *collectionSelf = "CollectionConfig *";

// These wrappers serve handles built by the constructor below as well as those handed out by
// collectionView. They go by the type id, not by where the handle came from, so a setter called on
// a view edits the ConfigHash behind it.
ClassDef collectionConfigClass() {
	return ClassDef{"CollectionConfigSwig", T_CollectionConfig, &deleteAs<CollectionConfig>, nullptr, true,
		{{0, [](Call &c) { c.construct(new CollectionConfig(), T_CollectionConfig); }}},
		{
			{"setCapacity", {{1, [](Call &c) {
				CollectionConfig *p;
				uint32_t v;
				// No max is passed, so the default INT32_MAX applies: the limit is 2147483647
				// although the spelling in messages is uint32_t. v is uninitialised until uint32
				// succeeds, and the && keeps the setter from running before that.
				if (c.self(T_CollectionConfig, collectionSelf, p) && c.uint32(0, "uint32_t", v)) p->setCapacity(v);
			}}}},
			{"setConcurrency", {{1, [](Call &c) {
				CollectionConfig *p;
				uint32_t v;
				// The limit of 65535 keeps the narrowing cast below from changing the value;
				// without it 65536 would turn into 0 and 65537 into 1.
				if (c.self(T_CollectionConfig, collectionSelf, p) && c.uint32(0, "uint16_t", v, UINT16_MAX)) {
					p->setConcurrency(static_cast<uint16_t>(v));
				}
			}}}},
			{"setLoaded", {{1, [](Call &c) {
				CollectionConfig *p;
				uint32_t v;
				if (c.self(T_CollectionConfig, collectionSelf, p) && c.uint32(0, "uint32_t", v)) p->setLoaded(v);
			}}}},
			{"getCapacity", {{0, [](Call &c) {
				CollectionConfig *p;
				if (c.self(T_CollectionConfig, collectionSelf, p)) c.retUint(p->getCapacity());
			}}}},
			{"getConcurrency", {{0, [](Call &c) {
				CollectionConfig *p;
				if (c.self(T_CollectionConfig, collectionSelf, p)) c.retUint(p->getConcurrency());
			}}}},
			{"getLoaded", {{0, [](Call &c) {
				CollectionConfig *p;
				if (c.self(T_CollectionConfig, collectionSelf, p)) c.retUint(p->getLoaded());
			}}}},
		}};
}
#endif

#ifdef QVX_HAVE_CONFIG_BASE
constexpr const char *configBaseSelf = "ConfigBase *";

// The setter is a template argument rather than a captured variable, because a lambda with
// captures does not convert to the plain function pointer that Wrapper is. Each instantiation
// therefore yields its own wrapper function.
template <void (ConfigBase::*Set)(bool)>
Overload setFlag() {
	return {1, [](Call &c) {
		ConfigBase *p;
		bool v;
		// The receiver is converted before the argument, and a failure stops the chain, so one
		// call reports one failure. The result of native is dropped because a setter has nothing
		// left to do or return afterwards.
		if (c.self(T_ConfigBase, configBaseSelf, p) && c.boolean(0, "bool", v)) {
			c.native([&] { (p->*Set)(v); });
		}
	}};
}

// The const in the member pointer type is part of the match: a getter that is not const cannot be
// used as the argument of this template.
template <bool (ConfigBase::*Get)() const>
Overload getFlag() {
	return {0, [](Call &c) {
		ConfigBase *p;
		if (c.self(T_ConfigBase, configBaseSelf, p)) c.retBool((p->*Get)());
	}};
}

// Not constructible and without constructor overloads: script meets these members through classes
// that inherit the template, such as ConfigHashSwig by way of ConfigDeviceDetectionSwig.
ClassDef configBaseClass() {
	return ClassDef{"ConfigBaseSwig", T_ConfigBase, &deleteAs<ConfigBase>, nullptr, false, {},
		{
			{"setUseUpperPrefixHeaders", {setFlag<&ConfigBase::setUseUpperPrefixHeaders>()}},
			{"setUseTempFile", {setFlag<&ConfigBase::setUseTempFile>()}},
			{"setReuseTempFile", {setFlag<&ConfigBase::setReuseTempFile>()}},
			{"setTempDirectories", {{1, [](Call &c) {
				ConfigBase *p;
				StringVector *dirs;
				// nullable is false because the list is dereferenced below. Null is reported as a
				// null reference and the configuration stays as it was.
				if (c.self(T_ConfigBase, configBaseSelf, p) &&
					c.object(0, T_VectorString, "std::vector< std::string >", dirs, false)) {
					c.native([&] { p->setTempDirectories(*dirs); });
				}
			}}}},
			{"getUseUpperPrefixHeaders", {getFlag<&ConfigBase::getUseUpperPrefixHeaders>()}},
			{"getUseTempFile", {getFlag<&ConfigBase::getUseTempFile>()}},
			{"getReuseTempFile", {getFlag<&ConfigBase::getReuseTempFile>()}},
			{"getTempDirectories", {{0, [](Call &c) {
				ConfigBase *p;
				if (!c.self(T_ConfigBase, configBaseSelf, p)) return;
				StringVector *out = nullptr;
				// As with the required properties, script gets an owned copy. To change the
				// directories it has to pass a list back through setTempDirectories; adding to the
				// returned one has no effect here.
				if (c.native([&] { out = new StringVector(p->getTempDirectories()); })) {
					c.retObject(out, T_VectorString, true);
				}
			}}}},
			{"getConcurrency", {{0, [](Call &c) {
				ConfigBase *p;
				if (c.self(T_ConfigBase, configBaseSelf, p)) c.retUint(p->getConcurrency());
			}}}},
		}};
}
#endif

#ifdef QVX_HAVE_DEVICE_DETECTION
using Quorvex::DeviceDetection::ConfigDeviceDetection;
constexpr const char *configDDSelf = "ConfigDeviceDetection *";

// A counterpart of setFlag is needed since a pointer to a member of ConfigDeviceDetection does not
// convert to a pointer to a member of its base, and self has to ask for the matching type id.
template <void (ConfigDeviceDetection::*Set)(bool)>
Overload setDDFlag() {
	return {1, [](Call &c) {
		ConfigDeviceDetection *p;
		bool v;
		if (c.self(T_ConfigDeviceDetection, configDDSelf, p) && c.boolean(0, "bool", v)) (p->*Set)(v);
	}};
}

template <bool (ConfigDeviceDetection::*Get)() const>
Overload getDDFlag() {
	return {0, [](Call &c) {
		ConfigDeviceDetection *p;
		if (c.self(T_ConfigDeviceDetection, configDDSelf, p)) c.retBool((p->*Get)());
	}};
}

// The base is named by its exported string, which must stay equal to the name given in
// configBaseClass; a mismatch would still compile. The table holds just what this tier adds to the
// inherited members.
ClassDef configDDClass() {
	return ClassDef{"ConfigDeviceDetectionSwig", T_ConfigDeviceDetection, &deleteAs<ConfigDeviceDetection>,
		"ConfigBaseSwig", false, {},
		{
			{"setUpdateMatchedUserAgent", {setDDFlag<&ConfigDeviceDetection::setUpdateMatchedUserAgent>()}},
			{"setMaxMatchedUserAgentLength", {{1, [](Call &c) {
				ConfigDeviceDetection *p;
				int32_t v;
				// The argument is converted as a signed int, so negative lengths are within the
				// type and are passed on unchanged to the native setter.
				if (c.self(T_ConfigDeviceDetection, configDDSelf, p) && c.int32(0, "int", v)) {
					p->setMaxMatchedUserAgentLength(v);
				}
			}}}},
			{"setAllowUnmatched", {setDDFlag<&ConfigDeviceDetection::setAllowUnmatched>()}},
			{"getUpdateMatchedUserAgent", {getDDFlag<&ConfigDeviceDetection::getUpdateMatchedUserAgent>()}},
			{"getMaxMatchedUserAgentLength", {{0, [](Call &c) {
				ConfigDeviceDetection *p;
				if (c.self(T_ConfigDeviceDetection, configDDSelf, p)) {
					c.retInt(static_cast<int32_t>(p->getMaxMatchedUserAgentLength()));
				}
			}}}},
			{"getAllowUnmatched", {getDDFlag<&ConfigDeviceDetection::getAllowUnmatched>()}},
		}};
}
#endif

#ifdef QVX_HAVE_HASH
using Quorvex::DeviceDetection::Hash::ConfigHash;
constexpr const char *configHashSelf = "ConfigHash *";

// Covers native operations without arguments that change the receiver in place. Nothing is
// returned to script, so calls cannot be chained.
template <void (ConfigHash::*Op)()>
Overload preset() {
	return {0, [](Call &c) {
		ConfigHash *p;
		if (c.self(T_ConfigHash, configHashSelf, p)) c.native([&] { (p->*Op)(); });
	}};
}

template <void (ConfigHash::*Set)(bool)>
Overload setHashFlag() {
	return {1, [](Call &c) {
		ConfigHash *p;
		bool v;
		if (c.self(T_ConfigHash, configHashSelf, p) && c.boolean(0, "bool", v)) (p->*Set)(v);
	}};
}

template <bool (ConfigHash::*Get)() const>
Overload getHashFlag() {
	return {0, [](Call &c) {
		ConfigHash *p;
		if (c.self(T_ConfigHash, configHashSelf, p)) c.retBool((p->*Get)());
	}};
}

// A handle editing one collection setting inside the configuration: it keeps the
// configuration's proxy alive, since it points into it.
template <CollectionConfig (ConfigHash::*Get)()>
Overload collectionView() {
	// Get is not const, unlike the getters above, because the handle it returns is used to write
	// into the configuration.
	return {0, [](Call &c) {
		ConfigHash *p;
		if (!c.self(T_ConfigHash, configHashSelf, p)) return;
		CollectionConfig *out = nullptr;
		// Get returns the handle by value, so it is moved to the heap to give the proxy an address
		// that outlasts this call.
		if (c.native([&] { out = new CollectionConfig((p->*Get)()); })) {
			// The first true makes the proxy own the small handle, the second keeps the receiver
			// alive. Dropping the second would let the configuration be collected while script
			// still edits it through the handle.
			c.retObject(out, T_CollectionConfig, true, true);
		}
	}};
}

// The one engine configuration here that script can construct. Its template inherits from the
// device-detection tier and through that from ConfigBaseSwig, so flags such as setUseTempFile work
// on its instances too.
ClassDef configHashClass() {
	return ClassDef{"ConfigHashSwig", T_ConfigHash, &deleteAs<ConfigHash>, "ConfigDeviceDetectionSwig", true,
		{{0, [](Call &c) {
			ConfigHash *p = nullptr;
			if (c.native([&] { p = new ConfigHash(); })) c.construct(p, T_ConfigHash);
		}}},
		{
			{"setHighPerformance", {preset<&ConfigHash::setHighPerformance>()}},
			{"setBalanced", {preset<&ConfigHash::setBalanced>()}},
			{"setBalancedTemp", {preset<&ConfigHash::setBalancedTemp>()}},
			{"setLowMemory", {preset<&ConfigHash::setLowMemory>()}},
			{"setMaxPerformance", {preset<&ConfigHash::setMaxPerformance>()}},
			{"setDrift", {{1, [](Call &c) {
				ConfigHash *p;
				int32_t v;
				if (c.self(T_ConfigHash, configHashSelf, p) && c.int32(0, "int32_t", v)) p->setDrift(v);
			}}}},
			{"setDifference", {{1, [](Call &c) {
				ConfigHash *p;
				int32_t v;
				if (c.self(T_ConfigHash, configHashSelf, p) && c.int32(0, "int32_t", v)) p->setDifference(v);
			}}}},
			{"setConcurrency", {{1, [](Call &c) {
				ConfigHash *p;
				uint32_t v;
				// Same limit as for a collection: the value must fit 16 bits before the cast.
				if (c.self(T_ConfigHash, configHashSelf, p) && c.uint32(0, "uint16_t", v, UINT16_MAX)) {
					p->setConcurrency(static_cast<uint16_t>(v));
				}
			}}}},
			{"setUsePerformanceGraph", {setHashFlag<&ConfigHash::setUsePerformanceGraph>()}},
			{"setUsePredictiveGraph", {setHashFlag<&ConfigHash::setUsePredictiveGraph>()}},
			{"setTraceRoute", {setHashFlag<&ConfigHash::setTraceRoute>()}},
			{"getStrings", {collectionView<&ConfigHash::getStrings>()}},
			{"getProperties", {collectionView<&ConfigHash::getProperties>()}},
			{"getValues", {collectionView<&ConfigHash::getValues>()}},
			{"getProfiles", {collectionView<&ConfigHash::getProfiles>()}},
			{"getNodes", {collectionView<&ConfigHash::getNodes>()}},
			{"getProfileOffsets", {collectionView<&ConfigHash::getProfileOffsets>()}},
			{"getDrift", {{0, [](Call &c) {
				ConfigHash *p;
				if (c.self(T_ConfigHash, configHashSelf, p)) c.retInt(p->getDrift());
			}}}},
			{"getDifference", {{0, [](Call &c) {
				ConfigHash *p;
				if (c.self(T_ConfigHash, configHashSelf, p)) c.retInt(p->getDifference());
			}}}},
			{"getUsePerformanceGraph", {getHashFlag<&ConfigHash::getUsePerformanceGraph>()}},
			{"getUsePredictiveGraph", {getHashFlag<&ConfigHash::getUsePredictiveGraph>()}},
			{"getConcurrency", {{0, [](Call &c) {
				ConfigHash *p;
				// ConfigBaseSwig has a getConcurrency as well. On an instance of this class the
				// nearer definition is found first, so this wrapper runs and calls the ConfigHash
				// getter.
				if (c.self(T_ConfigHash, configHashSelf, p)) c.retUint(p->getConcurrency());
			}}}},
			{"getTraceRoute", {getHashFlag<&ConfigHash::getTraceRoute>()}},
		}};
}
#endif

} // namespace

// Bases go in ahead of the classes that name them: ConfigBaseSwig, then ConfigDeviceDetectionSwig,
// then ConfigHashSwig. Each push sits under the same switch as the function it calls, and with all
// switches off the parameter is unused, hence the attribute.
void addConfigClasses([[maybe_unused]] std::vector<ClassDef> &out) {
#ifdef QVX_HAVE_REQUIRED
	out.push_back(requiredPropertiesClass());
#endif
#ifdef QVX_HAVE_CONFIG_BASE
	out.push_back(configBaseClass());
#endif
#ifdef QVX_HAVE_DEVICE_DETECTION
	out.push_back(configDDClass());
#endif
#ifdef QVX_HAVE_COLLECTION_CONFIG
	out.push_back(collectionConfigClass());
#endif
#ifdef QVX_HAVE_HASH
	out.push_back(configHashClass());
#endif
}

} // namespace Quorvex::Binding
