// A small program against the package's declarations: it must compile under --strict,
// and the lines marked @ts-expect-error must not.
import qvx = require('../..');

export function detect(dataFile: string, userAgent: string): string {
  const config = new qvx.ConfigHashSwig();
  config.setBalanced();
  config.setDrift(1);
  config.getNodes().setConcurrency(4);
  const names = new qvx.VectorStringSwig();
  names.add('IsMobile');
  const properties = new qvx.RequiredPropertiesConfigSwig(names);
  const engine = new qvx.EngineHashSwig(dataFile, config, properties);
  const evidence = new qvx.EvidenceDeviceDetectionSwig();
  evidence.set('header.user-agent', userAgent);
  const results: qvx.ResultsHashSwig = engine.process(evidence);
  const isMobile = results.getValueAsBool('IsMobile');
  const text = isMobile.hasValue() ? String(isMobile.getValue()) : isMobile.getNoValueMessage() ?? '';
  const json: string = new qvx.ResultsHashSerializer().allValuesJson(results);
  const byText = engine.process(userAgent);
  const id: string = byText.getDeviceId() + results.getDeviceId(0);
  const diff: number = results.getDifference() + results.getDrift(0) + results.getMethod();
  const meta = engine.getMetaData();
  const property = meta.getProperties().getByKey('IsMobile');
  const component = property ? meta.getComponentForProperty(property) : null;
  const byKey = component ? meta.getComponents().getByKey(component.getComponentId()) : null;
  const key = new qvx.ValueMetaDataKeySwig('IsMobile', new Uint8Array([84, 114, 117, 101]), 4);
  const value = meta.getValues().getByKey(key);
  engine.refreshData(new Uint8Array(0), 0);
  engine.refreshData();
  const published: qvx.Date = engine.getPublishedTime();
  const keyName: string = qvx.EngineDeviceDetectionSwig.defaultElementDataKey;
  const headers = new qvx.Transform().fromJsonGHEV('{}');
  const base: qvx.ConfigBaseSwig = config;
  const map: qvx.MapStringStringSwig = evidence;
  void [json, id, diff, byKey, value, published, keyName, headers, base, map];
  return text;
}

// @ts-expect-error: results are only made by engines
new qvx.ResultsHashSwig();
// @ts-expect-error: an engine needs a configuration and properties
new qvx.EngineHashSwig('file.hash');
// @ts-expect-error: evidence values are texts
new qvx.EvidenceDeviceDetectionSwig().set('header.user-agent', 5);
