// DeviceDetector against the package's declarations: must compile under --strict, and
// the lines marked @ts-expect-error must not.
import qvx = require('../..');

export function serve(headers: Record<string, string | undefined>, image: Uint8Array): string {
  const detector = new qvx.DeviceDetector({ preset: 'lowmemory', watch: { debounce: 50 } });
  const result = detector.detect(headers);
  // The default data's properties with their value types, null where there is none.
  const mobile: boolean | null = result.IsMobile;
  const type: string | null = result.DeviceType;
  const names: readonly string[] | null = result.HardwareName;
  const width: number | null = result.ScreenPixelsWidth;
  const accept: string | null = result['SetHeaderBrowserAccept-CH'];
  const category: string | null = result.CrawlerCategory;
  const id: string = result.deviceId;
  // @ts-expect-error a misspelt property is no property
  result.DeviceTyp;
  // @ts-expect-error a Boolean property is no text
  const wrong: string | null = result.IsMobile;
  // @ts-expect-error results are read-only
  result.deviceId = 'x';

  // Every input form a server holds.
  const forms = [
    detector.detect('Mozilla/5.0'),
    detector.detect({ headers, url: '/?a=b' }),
    detector.detect({ 'header.user-agent': 'x', 'query.QVX_ScreenPixelsWidth': '1' }),
    detector.detect(new Map([['user-agent', 'x']])),
    detector.detect({ url: 'https://example.test/?a=b', headers: { get: () => null, entries: () => new Map<string, string>().entries() } }),
  ];
  // @ts-expect-error a number is no request
  detector.detect(5);

  // Some properties, or another data file: the results have the properties named.
  const few = new qvx.DeviceDetector<Pick<qvx.DefaultProperties, 'IsMobile' | 'BrowserName'>>({ properties: ['IsMobile', 'BrowserName'] });
  const browser: string | null = few.detect(headers).BrowserName;
  // @ts-expect-error not among the properties named
  few.detect(headers).DeviceType;
  const own = new qvx.DeviceDetector<{ readonly Colour: string | null }>({ data: image, drift: 1, difference: 2, concurrency: 4 });
  const colour: string | null = own.detect(headers).Colour;

  const explained = detector.explain({ 'header.user-agent': 'x' });
  const explainedType: string | null = explained.values.DeviceType;
  const method: qvx.MatchMethod = explained.method;
  const component = explained.components[0];
  const reasons: string[] = Object.values(explained.noValueReasons).filter((r): r is string => r !== undefined);
  detector.on('reload', (info) => { const when: Date = info.published; void when; });
  detector.on('error', (err) => { const text: string = err.message; void text; });
  const info: qvx.ReloadInfo = detector.reload(image);
  detector.reload('other.hash');
  detector.reload();
  detector.close();
  const properties: readonly string[] = detector.properties;
  const hints: readonly string[] = detector.hintHeaders;
  const read: readonly string[] = detector.headerNames;
  // @ts-expect-error an unknown preset
  new qvx.DeviceDetector({ preset: 'Fastest' });
  // @ts-expect-error an unknown option
  new qvx.DeviceDetector({ dataFil: 'x' });
  // @ts-expect-error reload takes a path or an image
  detector.reload(5);
  return [mobile, type, names, width, accept, category, id, wrong, forms.length, browser, colour, explainedType, method,
    component?.name, reasons.length, info.product, properties, hints, read, detector.acceptCH(result)].join();
}
