// DeviceDetector against the package's declarations: must compile under --strict, and
// the lines marked @ts-expect-error must not.
import qvx = require('../..');

export function serve(headers: Record<string, string | undefined>, image: Uint8Array): string {
  const detector = new qvx.DeviceDetector({ preset: 'MaxPerformance', properties: ['IsMobile', 'BrowserName'], watch: { debounce: 50 } });
  const result = detector.detect(headers);
  const mobile: boolean | null | undefined = result.IsMobile;
  const id: string = result.deviceId;
  const any: qvx.DetectedValue = result['HardwareName'];
  const fromRequest = detector.detect({ headers, url: '/?a=b' });
  const explained = detector.explain({ 'header.user-agent': 'x' });
  const method: qvx.MatchMethod = explained.method;
  const component = explained.components[0];
  const reasons: string[] = Object.values(explained.noValueReasons);
  detector.on('reload', (info) => { const when: Date = info.published; void when; });
  detector.on('error', (err) => { const text: string = err.message; void text; });
  const info: qvx.ReloadInfo = detector.reload(image);
  detector.reload('other.hash');
  detector.reload();
  detector.close();
  const names: readonly string[] = detector.properties;
  const hints: readonly string[] = detector.hintHeaders;
  const fromMemory = new qvx.DeviceDetector({ data: image, drift: 1, difference: 2, concurrency: 4, performanceGraph: true });
  // @ts-expect-error an unknown preset
  new qvx.DeviceDetector({ preset: 'Fastest' });
  // @ts-expect-error an unknown option
  new qvx.DeviceDetector({ dataFil: 'x' });
  // @ts-expect-error results are read-only
  result.deviceId = 'x';
  // @ts-expect-error reload takes a path or an image
  detector.reload(5);
  return [mobile, id, any, fromRequest.deviceId, method, component?.name, reasons.length, info.product, names, hints,
    fromMemory.direct, detector.acceptCH(result)].join();
}
