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

/**
 * Null when the class module loaded. Otherwise (no prebuilt file fits this Node and none was
 * built) the Error that every class above throws on use; its message says how to build.
 */
export const objectInterfaceError: Error | null;

// DeviceDetector (lib/device-detector.js): detection of one request in one call.

/** The five configurations of the engine by name (matched without regard to letter case). */
export type DetectorPreset = 'MaxPerformance' | 'HighPerformance' | 'LowMemory' | 'Balanced' | 'BalancedTemp';

export interface DeviceDetectorOptions {
  /** Path of a data file (default: the package's data/default.hash). */
  dataFile?: string;
  /** A data file image in memory; not with dataFile. */
  data?: Uint8Array;
  /** Default MaxPerformance; any letter case. */
  preset?: DetectorPreset | Lowercase<DetectorPreset> | Uppercase<DetectorPreset>;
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

/**
 * The properties of the package's default data with the types of their values; null where
 * a request has no value. A detector of another data file, or of some properties only,
 * names its own: `new DeviceDetector<Pick<DefaultProperties, 'IsMobile'>>({ properties: ['IsMobile'] })`
 * or `new DeviceDetector<{ readonly MyProperty: string | null }>({ dataFile })`.
 */
export interface DefaultProperties {
  // <default-properties> written by tools/result-types.js from data/default.hash
  /** Whether the device is a mobile device: a smartphone, a tablet, a feature phone or a wearable. */
  readonly IsMobile: boolean | null;
  /** The kind of device: Desktop, SmartPhone, Tablet, SmartTV, Console, Wearable, FeaturePhone, Crawler or Unknown. */
  readonly DeviceType: string | null;
  /** The company that makes the device. */
  readonly HardwareVendor: string | null;
  /** The model code the device reports. */
  readonly HardwareModel: string | null;
  /** The names the device is sold under. */
  readonly HardwareName: readonly string[] | null;
  /** The width of the screen in CSS pixels, as the page reports it in the cookie QVX_ScreenPixelsWidth. */
  readonly ScreenPixelsWidth: number | null;
  /** The height of the screen in CSS pixels, as the page reports it in the cookie QVX_ScreenPixelsHeight. */
  readonly ScreenPixelsHeight: number | null;
  /** JavaScript that reads the screen width and stores it in the cookie QVX_ScreenPixelsWidth. */
  readonly ScreenPixelsWidthJavaScript: string | null;
  /** JavaScript that reads the screen height and stores it in the cookie QVX_ScreenPixelsHeight. */
  readonly ScreenPixelsHeightJavaScript: string | null;
  /** The client-hint headers to ask for in Accept-CH to detect the hardware better. */
  readonly "SetHeaderHardwareAccept-CH": string | null;
  /** Whether the request comes from a crawler, a bot or an automated client rather than a person using a browser. */
  readonly IsCrawler: boolean | null;
  /** The name of the crawler; Unknown for a person, and for a crawler known only by a generic word. */
  readonly CrawlerName: string | null;
  /** What the crawler is for: AI crawler, AI assistant, AI search, Search engine, Link preview, SEO, Monitoring, Feed reader, Archiver, Security scanner, Library or tool, Headless browser or Other; Unknown for a person. */
  readonly CrawlerCategory: string | null;
  /** The name of the operating system. */
  readonly PlatformName: string | null;
  /** The version of the operating system. */
  readonly PlatformVersion: string | null;
  /** The company that makes the operating system. */
  readonly PlatformVendor: string | null;
  /** The client-hint headers to ask for in Accept-CH to detect the platform better. */
  readonly "SetHeaderPlatformAccept-CH": string | null;
  /** The name of the browser. */
  readonly BrowserName: string | null;
  /** The version of the browser: the major, or major.minor where the product numbers its releases so. */
  readonly BrowserVersion: string | null;
  /** The company that makes the browser. */
  readonly BrowserVendor: string | null;
  /** JavaScript that asks a Chromium-based browser for its high-entropy client hints and stores the base64 of their JSON in the cookie QVX_gethighentropyvalues. */
  readonly JavascriptGetHighEntropyValues: string | null;
  /** The client-hint headers to ask for in Accept-CH to detect the browser better. */
  readonly "SetHeaderBrowserAccept-CH": string | null;
  // </default-properties>
}

/** The frozen result of detect: the properties P, and the device id. No other name exists. */
export type DetectionResult<P extends object = DefaultProperties> = { readonly [K in keyof P]: P[K] } & {
  /** One profile id per component, joined by "-". */
  readonly deviceId: string;
};

/** A headers object (any letter case; arrays are joined as HTTP joins repeated headers). */
export type HeadersInput = Record<string, string | readonly string[] | undefined>;

/** A request: its headers, the cookies of its Cookie header, the query string of its URL. */
export interface RequestInput {
  headers: HeadersInput;
  url?: string;
  method?: string;
}

/** A WHATWG Headers (or anything with its get and entries). */
export interface FetchHeaders {
  get(name: string): string | null;
  entries(): IterableIterator<[string, string]>;
}

/** A fetch Request (Hono's c.req.raw, Next.js middleware, undici): its headers and its URL's query. */
export interface FetchRequest {
  readonly url: string;
  readonly headers: FetchHeaders;
}

/**
 * A User-Agent string, a headers object, a request (node:http's or a fetch Request), a
 * Headers, a Map of headers, or evidence keys with "header.", "cookie." and "query." prefixes.
 */
export type DetectionInput = string | HeadersInput | RequestInput | FetchHeaders | FetchRequest |
  ReadonlyMap<string, string | readonly string[] | undefined>;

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

export interface Explanation<P extends object = DefaultProperties> {
  values: { readonly [K in keyof P]: P[K] };
  deviceId: string;
  /** Why each property without a value has none. */
  noValueReasons: { [K in keyof P]?: string };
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

/** P: the properties of the results (default: those of the package's default data). */
export class DeviceDetector<P extends object = DefaultProperties> {
  constructor(options?: DeviceDetectorOptions);
  /** The property names every result holds, in order. */
  readonly properties: readonly string[];
  /** Lower-case names of the client-hint headers the data asks for. */
  readonly hintHeaders: readonly string[];
  /** Lower-case names of every request header the data reads (User-Agent, client hints): what a response varies on. */
  readonly headerNames: readonly string[];
  /** The data file served, or null for an image. */
  readonly dataFile: string | null;
  readonly preset: DetectorPreset;
  /** True when detections go through the direct addon. */
  readonly direct: boolean;
  /** Throws TypeError for input of no request form and for non-text values of keys the engine reads. */
  detect(input: DetectionInput): DetectionResult<P>;
  explain(input: DetectionInput): Explanation<P>;
  /** The Accept-CH value the data asks for with the result; "" when there is nothing to ask. */
  acceptCH(result: object): string;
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
  detect(input: any): object;
  acceptCH(result: object): string;
  readonly hintHeaders?: readonly string[];
  readonly headerNames?: readonly string[];
}

/** What the middleware takes of the request (node:http's IncomingMessage has it). */
export interface MiddlewareRequest {
  headers: Record<string, string | string[] | undefined>;
  url?: string;
}

/** What the middleware takes of the response (node:http's ServerResponse has it). */
export interface MiddlewareResponse {
  getHeader(name: string): number | string | string[] | undefined;
  setHeader(name: string, value: number | string | readonly string[]): unknown;
  statusCode: number;
  end(): unknown;
}

type NextFunction = (err?: unknown) => void;

/** The middleware's own options. */
export interface MiddlewareOwnOptions<Req = MiddlewareRequest, Res = MiddlewareResponse> {
  /** Where the result goes on the request (default "device"; the declared req.device follows the default). */
  property?: string;
  /** false leaves Accept-CH out (default true). */
  acceptCH?: boolean;
  /** true repeats the asked hints in Critical-CH; an array names the ones to repeat. */
  criticalCH?: boolean | readonly string[];
  /** true (default) adds every request header the detection reads to Vary; false leaves Vary to the application. */
  vary?: boolean;
  onError?: (err: unknown, req: Req, res: Res, next?: NextFunction) => void;
}

/**
 * The middleware's options: a detector with the middleware's own options (any other key is
 * refused), or the DeviceDetector's options, from which it makes the detector.
 */
export type MiddlewareOptions<Req = MiddlewareRequest, Res = MiddlewareResponse> =
  | (MiddlewareOwnOptions<Req, Res> & { detector: MiddlewareDetector } & { [K in keyof DeviceDetectorOptions]?: undefined })
  | (MiddlewareOwnOptions<Req, Res> & DeviceDetectorOptions & { detector?: undefined });

/** Called without next (a plain node:http handler) it returns the result, or undefined once it answered 500. */
export type DeviceMiddleware<P extends object = DefaultProperties> =
  (<Req extends MiddlewareRequest, Res extends MiddlewareResponse>(req: Req, res: Res, next?: NextFunction) =>
    DetectionResult<P> | undefined) & { readonly detector: MiddlewareDetector };

export function middleware<P extends object = DefaultProperties>(options?: MiddlewareOptions): DeviceMiddleware<P>;

/** The Fastify plugin's options: the middleware's, and Fastify's own prefix, logLevel and logSerializers. */
export type FastifyPluginOptions = MiddlewareOptions<any, any> & { prefix?: string; logLevel?: string; logSerializers?: object };

/** fastify.register(fastifyPlugin, options): request.device (or the property named) on every request of the scope. */
export function fastifyPlugin(instance: any, options: FastifyPluginOptions, done: (err?: Error) => void): void;

// req.device and request.device where the frameworks' types are installed; a declaration
// for a framework that is not installed has no effect. They assume the default property
// name and data; an application with others declares its own.
declare module 'http' {
  interface IncomingMessage {
    /** Set by the package's middleware; absent before it ran. */
    device?: DetectionResult;
  }
}

declare module 'fastify' {
  interface FastifyRequest {
    /** Set by the package's Fastify plugin on every request of the scope it is registered on. */
    device: DetectionResult;
  }
}
