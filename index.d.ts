// Type declarations of DeviceDetectionHashEngineModule: the 34 classes the package
// exports. Objects returned by methods are proxies of the class named as the result
// type; every proxy also has `equals` and `getCPtr`. Methods throw an `Error` with the
// texts listed in docs/api.md.

/** Shared by every proxy: identity of the native object behind it. */
declare class SwigObject {
  protected constructor();
  /** True when both proxies stand for the same native object. */
  equals(other: SwigObject): boolean;
  /** The native address as a number. */
  getCPtr(): number;
}

/** The identifier byte of a component, returned by `ComponentMetaDataSwig.getComponentId`. */
export interface ComponentIdByte extends SwigObject {
  readonly __componentIdByte: unique symbol;
}

/** Bytes of a data file or a value name: a Buffer or Uint8Array, or null. */
export type ByteSource = Uint8Array | null;

export class MapStringStringSwig extends SwigObject {
  constructor();
  constructor(other: MapStringStringSwig);
  size(): number;
  empty(): boolean;
  clear(): void;
  get(key: string): string;
  set(key: string, value: string): void;
  del(key: string): void;
  has_key(key: string): boolean;
}

export class VectorStringSwig extends SwigObject {
  constructor();
  constructor(size: number);
  size(): number;
  capacity(): number;
  reserve(n: number): void;
  isEmpty(): boolean;
  clear(): void;
  add(value: string): void;
  get(index: number): string;
  set(index: number, value: string): void;
}

export class RequiredPropertiesConfigSwig extends SwigObject {
  constructor();
  constructor(properties: VectorStringSwig | null);
  getProperties(): VectorStringSwig;
}

declare class ValueSwig<T> extends SwigObject {
  constructor();
  hasValue(): boolean;
  getNoValueMessage(): string | undefined;
  getValue(): T;
}

export class StringValueSwig extends ValueSwig<string> {}
export class BoolValueSwig extends ValueSwig<boolean> {}
export class IntegerValueSwig extends ValueSwig<number> {}
export class VectorStringValuesSwig extends ValueSwig<VectorStringSwig> {}
export class DoubleValueSwig extends ValueSwig<number> {}

export class ResultsBaseSwig extends SwigObject {
  protected constructor();
  getAvailableProperties(): number;
  containsProperty(name: string): boolean;
  getProperties(): VectorStringSwig;
  getPropertyName(index: number): string;
  getValues(property: string | number): VectorStringValuesSwig;
  getValueAsString(property: string | number): StringValueSwig;
  getValueAsBool(property: string | number): BoolValueSwig;
  getValueAsInteger(property: string | number): IntegerValueSwig;
  getValueAsDouble(property: string | number): DoubleValueSwig;
}

export class Date extends SwigObject {
  protected constructor();
  getYear(): number;
  getMonth(): number;
  getDay(): number;
}

export class PropertyMetaDataSwig extends SwigObject {
  protected constructor();
  getName(): string;
  getDataFilesWherePresent(): VectorStringSwig;
  getType(): string;
  getCategory(): string;
  getUrl(): string;
  getAvailable(): boolean;
  getDisplayOrder(): number;
  getIsMandatory(): boolean;
  getIsList(): boolean;
  getIsObsolete(): boolean;
  getShow(): boolean;
  getShowValues(): boolean;
  getDescription(): string;
}

export class ComponentMetaDataSwig extends SwigObject {
  protected constructor();
  getComponentIdAsInt(): number;
  getComponentId(): ComponentIdByte;
  getName(): string;
}

export class ProfileMetaDataSwig extends SwigObject {
  protected constructor();
  getProfileId(): number;
}

export class UTF8StringSwig extends SwigObject {
  constructor();
  constructor(size: number);
  size(): number;
  capacity(): number;
  reserve(n: number): void;
  isEmpty(): boolean;
  clear(): void;
  add(value: number): void;
  get(index: number): number;
  set(index: number, value: number): void;
}

export class ValueMetaDataKeySwig extends SwigObject {
  constructor(propertyName: string, valueName: string);
  constructor(propertyName: string, valueName: ByteSource, length: number);
  getPropertyName(): string;
  getValueName(): string;
}

export class ValueMetaDataSwig extends SwigObject {
  protected constructor();
  getName(): string;
  getDescription(): string;
  getUrl(): string;
  getUtf8ValueName(): UTF8StringSwig;
}

declare class MetaDataCollectionSwig<K, V> extends SwigObject {
  protected constructor();
  getByKey(key: K): V | null;
  getByIndex(index: number): V | null;
  getSize(): number;
}

export class ComponentMetaDataCollectionSwig extends MetaDataCollectionSwig<ComponentIdByte, ComponentMetaDataSwig> {}
export class PropertyMetaDataCollectionSwig extends MetaDataCollectionSwig<string, PropertyMetaDataSwig> {}
export class ProfileMetaDataCollectionSwig extends MetaDataCollectionSwig<number, ProfileMetaDataSwig> {}
export class ValueMetaDataCollectionSwig extends MetaDataCollectionSwig<ValueMetaDataKeySwig, ValueMetaDataSwig> {}

export class MetaDataSwig extends SwigObject {
  protected constructor();
  getComponents(): ComponentMetaDataCollectionSwig;
  getProperties(): PropertyMetaDataCollectionSwig;
  getProfiles(): ProfileMetaDataCollectionSwig;
  getValues(): ValueMetaDataCollectionSwig;
  getValuesForProperty(property: PropertyMetaDataSwig | null): ValueMetaDataCollectionSwig;
  getValuesForProfile(profile: ProfileMetaDataSwig | null): ValueMetaDataCollectionSwig;
  getComponentForProfile(profile: ProfileMetaDataSwig | null): ComponentMetaDataSwig | null;
  getComponentForProperty(property: PropertyMetaDataSwig | null): ComponentMetaDataSwig | null;
  getDefaultProfileForComponent(component: ComponentMetaDataSwig | null): ProfileMetaDataSwig | null;
  getDefaultValueForProperty(property: PropertyMetaDataSwig | null): ValueMetaDataSwig | null;
  getPropertiesForComponent(component: ComponentMetaDataSwig | null): PropertyMetaDataCollectionSwig;
  getPropertyForValue(value: ValueMetaDataSwig | null): PropertyMetaDataSwig | null;
}

export class EngineBaseSwig extends SwigObject {
  protected constructor();
  setDataUpdateUrl(url: string): void;
  /** Borrowed: valid while the engine lives (the proxy keeps the engine reachable). */
  getMetaData(): MetaDataSwig;
  getAutomaticUpdatesEnabled(): boolean;
  processBase(evidence: EvidenceBaseSwig | null): ResultsBaseSwig;
  refreshData(): void;
  refreshData(fileName: string | null): void;
  refreshData(data: ByteSource, length: number): void;
  getDataUpdateUrl(): string;
  getPublishedTime(): Date;
  getUpdateAvailableTime(): Date;
  getDataFilePath(): string;
  getDataFileTempPath(): string;
  getProduct(): string;
  getType(): string;
  /** Borrowed: the engine's live key list. */
  getKeys(): VectorStringSwig;
  getIsThreadSafe(): boolean;
}

export class ConfigBaseSwig extends SwigObject {
  protected constructor();
  setUseUpperPrefixHeaders(use: boolean): void;
  setUseTempFile(use: boolean): void;
  setReuseTempFile(reuse: boolean): void;
  setTempDirectories(directories: VectorStringSwig): void;
  getUseUpperPrefixHeaders(): boolean;
  getUseTempFile(): boolean;
  getReuseTempFile(): boolean;
  getTempDirectories(): VectorStringSwig;
  getConcurrency(): number;
}

export class ConfigDeviceDetectionSwig extends ConfigBaseSwig {
  protected constructor();
  setUpdateMatchedUserAgent(update: boolean): void;
  setMaxMatchedUserAgentLength(length: number): void;
  setAllowUnmatched(allow: boolean): void;
  getUpdateMatchedUserAgent(): boolean;
  getMaxMatchedUserAgentLength(): number;
  getAllowUnmatched(): boolean;
}

export class EvidenceBaseSwig extends MapStringStringSwig {
  constructor();
  /** A missing key is inserted with the empty text, which is returned. */
  get(key: string): string;
}

export class EvidenceDeviceDetectionSwig extends EvidenceBaseSwig {
  constructor();
}

export class EngineDeviceDetectionSwig extends EngineBaseSwig {
  protected constructor();
  /** The shared element data key of the process; "device" at first. */
  static defaultElementDataKey: string;
  processDeviceDetection(evidence: EvidenceDeviceDetectionSwig | null): ResultsDeviceDetectionSwig;
  processDeviceDetection(userAgent: string): ResultsDeviceDetectionSwig;
}

export class ResultsDeviceDetectionSwig extends ResultsBaseSwig {
  protected constructor();
  getDeviceId(): string;
  getUserAgent(index: number): string;
  getUserAgents(): number;
}

export class ResultsHashSwig extends ResultsDeviceDetectionSwig {
  protected constructor();
  getDeviceId(): string;
  getDeviceId(resultIndex: number): string;
  getDifference(resultIndex?: number): number;
  getMethod(resultIndex?: number): number;
  getDrift(resultIndex?: number): number;
  getTrace(): string;
  getMatchedNodes(): number;
  getIterations(): number;
}

export class CollectionConfigSwig extends SwigObject {
  constructor();
  setCapacity(capacity: number): void;
  setConcurrency(concurrency: number): void;
  setLoaded(loaded: number): void;
  getCapacity(): number;
  getConcurrency(): number;
  getLoaded(): number;
}

export class ConfigHashSwig extends ConfigDeviceDetectionSwig {
  constructor();
  setHighPerformance(): void;
  setBalanced(): void;
  setBalancedTemp(): void;
  setLowMemory(): void;
  setMaxPerformance(): void;
  setDrift(drift: number): void;
  setDifference(difference: number): void;
  setConcurrency(concurrency: number): void;
  setUsePerformanceGraph(use: boolean): void;
  setUsePredictiveGraph(use: boolean): void;
  setTraceRoute(trace: boolean): void;
  getStrings(): CollectionConfigSwig;
  getProperties(): CollectionConfigSwig;
  getValues(): CollectionConfigSwig;
  getProfiles(): CollectionConfigSwig;
  getNodes(): CollectionConfigSwig;
  getProfileOffsets(): CollectionConfigSwig;
  getDrift(): number;
  getDifference(): number;
  getUsePerformanceGraph(): boolean;
  getUsePredictiveGraph(): boolean;
  getTraceRoute(): boolean;
}

export class EngineHashSwig extends EngineDeviceDetectionSwig {
  constructor(fileName: string, config: ConfigHashSwig | null, properties: RequiredPropertiesConfigSwig | null);
  constructor(data: ByteSource, length: number, config: ConfigHashSwig | null,
    properties: RequiredPropertiesConfigSwig | null);
  process(evidence: EvidenceDeviceDetectionSwig | null): ResultsHashSwig;
  process(userAgent: string): ResultsHashSwig;
}

export class ResultsHashSerializer extends SwigObject {
  constructor(bufferSize?: number);
  allValuesJson(results: ResultsHashSwig | null): string;
}

export class Transform extends SwigObject {
  constructor(bufferSize?: number);
  fromJsonGHEV(json: string): MapStringStringSwig;
  fromBase64GHEV(base64: string): MapStringStringSwig;
  fromSUA(json: string): MapStringStringSwig;
}

// DeviceDetector (lib/device-detector.js): detection of one request in one call.

/** The five configurations of the engine by name. */
export type DetectorPreset = 'MaxPerformance' | 'HighPerformance' | 'LowMemory' | 'Balanced' | 'BalancedTemp';

export interface DeviceDetectorOptions {
  /** Path of a data file (default: the package's data/default.hash). */
  dataFile?: string;
  /** A data file image in memory; not with dataFile. */
  data?: Uint8Array;
  /** Default MaxPerformance. */
  preset?: DetectorPreset;
  /** The properties to compute, in any letter case (default: every property of the data). */
  properties?: readonly string[];
  performanceGraph?: boolean;
  predictiveGraph?: boolean;
  drift?: number;
  difference?: number;
  /** Threads expected to detect at once (for the presets that read from the file). */
  concurrency?: number;
  /** Reload when the data file is replaced; { debounce } in milliseconds (default 200). */
  watch?: boolean | { debounce?: number };
}

/** A property value: Boolean, number, list, text (also JavaScript snippets), or null for none. */
export type DetectedValue = boolean | number | string | readonly string[] | null;

/** The frozen result of detect: every property of the detector, and the device id. */
export type DetectionResult = {
  readonly [property: string]: DetectedValue;
} & {
  readonly deviceId: string;
  readonly IsMobile?: boolean | null;
  readonly IsCrawler?: boolean | null;
  readonly DeviceType?: string | null;
  readonly HardwareVendor?: string | null;
  readonly HardwareModel?: string | null;
  readonly PlatformName?: string | null;
  readonly PlatformVersion?: string | null;
  readonly BrowserName?: string | null;
  readonly BrowserVersion?: string | null;
  readonly CrawlerName?: string | null;
};

/** A headers object (any letter case; arrays are joined as HTTP joins repeated headers). */
export type HeadersInput = Record<string, string | readonly string[] | undefined>;

/** A request: its headers, the cookies of its Cookie header, the query string of its URL. */
export interface RequestInput {
  headers: HeadersInput;
  url?: string;
  method?: string;
}

/** A headers object, a request, or evidence keys with "header.", "cookie." and "query." prefixes. */
export type DetectionInput = HeadersInput | RequestInput;

export type MatchMethod = 'NONE' | 'PERFORMANCE' | 'COMBINED' | 'PREDICTIVE';

export interface ComponentExplanation {
  index: number;
  name: string | null;
  /** The component's profile id in the device id, or null. */
  profileId: number | null;
}

export interface MatchExplanation {
  /** The device id of this result alone. */
  deviceId: string;
  method: MatchMethod;
  difference: number;
  drift: number;
  matchedUserAgent: string | null;
}

export interface Explanation {
  values: { readonly [property: string]: DetectedValue };
  deviceId: string;
  /** Why each property without a value has none. */
  noValueReasons: { [property: string]: string };
  method: MatchMethod;
  difference: number;
  drift: number;
  iterations: number;
  matchedNodes: number;
  /** Per component of the data, in order. */
  components: ComponentExplanation[];
  /** Per result of the engine (one per evidence header whose graphs were walked). */
  matches: MatchExplanation[];
  /** The evidence the engine was given, by lower-case key. */
  evidence: { [key: string]: string };
}

export interface ReloadInfo {
  /** The file loaded, or null for an image. */
  source: string | null;
  product: string;
  published: globalThis.Date;
  milliseconds: number;
}

export class DeviceDetector {
  constructor(options?: DeviceDetectorOptions);
  /** The property names every result holds, in order. */
  readonly properties: readonly string[];
  /** Lower-case names of the client-hint headers the data asks for (for Vary). */
  readonly hintHeaders: readonly string[];
  /** The data file served, or null for an image. */
  readonly dataFile: string | null;
  readonly preset: DetectorPreset;
  /** True when detections go through the direct addon. */
  readonly direct: boolean;
  /** Throws TypeError for input that is not an object and for non-text values of keys the engine reads. */
  detect(input: DetectionInput): DetectionResult;
  explain(input: DetectionInput): Explanation;
  /** The Accept-CH value the data asks for with the result; "" when there is nothing to ask. */
  acceptCH(result: DetectionResult | object): string;
  /** Synchronous; throws an Error naming the file when it is refused, and the old data goes on serving. */
  reload(fileOrImage?: string | Uint8Array): ReloadInfo;
  /** Stops watching the data file. */
  close(): void;
  on(event: 'reload', listener: (info: ReloadInfo) => void): this;
  on(event: 'error', listener: (err: Error) => void): this;
  once(event: 'reload', listener: (info: ReloadInfo) => void): this;
  once(event: 'error', listener: (err: Error) => void): this;
  off(event: 'reload' | 'error', listener: (...args: any[]) => void): this;
  removeAllListeners(event?: 'reload' | 'error'): this;
  listenerCount(event: 'reload' | 'error'): number;
}

// The request middleware (lib/middleware.js) and the Fastify plugin (lib/fastify.js).

/** What the middleware needs of a detector; a DeviceDetector has it. */
export interface MiddlewareDetector {
  detect(input: object): Readonly<Record<string, unknown>>;
  acceptCH(result: object): string;
  readonly hintHeaders?: readonly string[];
}

/** The middleware's own options; any other key is an option of the DeviceDetector it makes. */
export interface MiddlewareOptions {
  detector?: MiddlewareDetector;
  /** Where the result goes on the request (default "device"). */
  property?: string;
  /** false leaves Accept-CH out (default true). */
  acceptCH?: boolean;
  /** true repeats the asked hints in Critical-CH; an array names the ones to repeat. */
  criticalCH?: boolean | readonly string[];
  /** false leaves Vary alone (default true). */
  vary?: boolean;
  onError?: (err: unknown, req: MiddlewareRequest, res: MiddlewareResponse, next?: (err?: unknown) => void) => void;
  [detectorOption: string]: unknown;
}

export interface MiddlewareRequest {
  headers: Record<string, string | string[] | undefined>;
  url?: string;
  [key: string]: any;
}

export interface MiddlewareResponse {
  getHeader(name: string): number | string | string[] | undefined;
  setHeader(name: string, value: number | string | readonly string[]): unknown;
  statusCode: number;
  end(): unknown;
}

/** Called without next (a plain node:http handler) it returns the result, or undefined once it answered 500. */
export type DeviceMiddleware = ((req: MiddlewareRequest, res: MiddlewareResponse, next?: (err?: unknown) => void) =>
  Readonly<Record<string, unknown>> | undefined) & { readonly detector: MiddlewareDetector };

export function middleware(options?: MiddlewareOptions): DeviceMiddleware;

/** fastify.register(fastifyPlugin, options): request.device (or the property named) on every request of the scope. */
export function fastifyPlugin(instance: any, options: MiddlewareOptions, done: (err?: Error) => void): void;
