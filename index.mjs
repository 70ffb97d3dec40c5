// The package as an ES module: the same exports as index.js (one module instance), with
// DeviceDetector, the middleware and the Fastify plugin as named exports beside the classes.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const mod = require('./index.js');

export const { DeviceDetector, middleware, fastifyPlugin, objectInterfaceError } = mod;
export const {
  MapStringStringSwig, VectorStringSwig, RequiredPropertiesConfigSwig, StringValueSwig,
  BoolValueSwig, IntegerValueSwig, VectorStringValuesSwig, DoubleValueSwig,
  ResultsBaseSwig, Date, PropertyMetaDataSwig, ComponentMetaDataSwig,
  ProfileMetaDataSwig, UTF8StringSwig, ValueMetaDataKeySwig, ValueMetaDataSwig,
  ComponentMetaDataCollectionSwig, PropertyMetaDataCollectionSwig,
  ProfileMetaDataCollectionSwig, ValueMetaDataCollectionSwig, MetaDataSwig,
  EngineBaseSwig, ConfigBaseSwig, ConfigDeviceDetectionSwig, EvidenceBaseSwig,
  EvidenceDeviceDetectionSwig, EngineDeviceDetectionSwig, ResultsDeviceDetectionSwig,
  ResultsHashSwig, CollectionConfigSwig, ConfigHashSwig, EngineHashSwig,
  ResultsHashSerializer, Transform,
} = mod;
export default mod;
