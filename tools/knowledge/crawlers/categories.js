'use strict';
// What each crawler is for: the CrawlerCategory value. One of CATEGORIES; people get
// "Unknown". A rule's category is decided in this order, first answer wins:
//
//   1. the rule's own `category` (the hand-written rules of generic.js carry one; a
//      generic word without one is "Other" here, and the graph then reads CATEGORY_WORDS
//      in the request)
//   2. the AI list (ai-robots.json, generated from ai.robots.txt): a rule whose name or one
//      of whose tokens is an AI product token takes that token's category
//   3. BY_NAME: crawlers whose operators document their purpose
//   4. BY_WORD: words of the crawler's name that state a purpose, each with its reason
//   5. "Other"
//
// So the operators' own statements (1-3) go before any reading of a name (4).

const ai = require('./ai-robots.json');

const CATEGORIES = ['AI crawler', 'AI assistant', 'AI search', 'Search engine', 'Link preview', 'SEO', 'Monitoring',
  'Feed reader', 'Archiver', 'Security scanner', 'Library or tool', 'Headless browser', 'Other'];

const group = (category, names) => names.map((n) => [n, category]);

// Named crawlers with the purpose their operators document (their crawler and help pages).
const BY_NAME = new Map([
  ...group('Search engine', ['Googlebot', 'Googlebot-Mobile', 'Googlebot-Image', 'Googlebot-News', 'Googlebot-Video',
    'Storebot-Google', 'bingbot', 'msnbot', 'Adidxbot', 'Slurp', 'Baiduspider', 'yandex.com/bots', 'YandexBot',
    'YandexMobileBot', 'YandexImages', 'SeznamBot', 'Sogou', 'DuckDuckBot', 'coccoc', '360Spider', 'Yeti', 'Daum',
    'Qwantify', 'Qwantbot', 'MojeekBot', 'Exabot', 'Gigabot', 'Teoma', 'YisouSpider', 'ToutiaoSpider', 'Mail.RU_Bot',
    'IstellaBot', 'Cliqzbot', 'yacybot', 'Findxbot', 'DeuSu', 'Yanga', 'Seekbot', 'Gigablast', 'FAST-WebCrawler',
    'VoilaBot', 'ichiro', 'Sosospider', 'Bravebot', 'ZumBot', 'BingPreview-Search', 'AlexandriaOrgBot', 'Marginalia',
    'Neevabot', 'Kagibot', 'SemanticScholarBot', 'citeseerxbot', 'TinEye', 'IndeedBot', 'DuckDuckGo-Favicons-Bot', 'MauiBot', 'Y!J', 'SafeSearch microdata crawler', 'wbsearchbot']),
  ...group('Link preview', ['facebookexternalhit', 'Facebot', 'Twitterbot', 'Slackbot', 'Slack-ImgProxy', 'Slackbot-LinkExpanding',
    'Discordbot', 'TelegramBot', 'WhatsApp', 'SkypeUriPreview', 'BingPreview', 'Yahoo Link Preview', 'redditbot',
    'Embedly', 'vkShare', 'pinterest.com/bot', 'Pinterestbot', 'LinkedInBot', 'Google Web Preview', 'Iframely', 'Mastodon',
    'bitlybot', 'FlipboardProxy', 'TweetmemeBot', 'Snapchat', 'Viber', 'Line', 'KakaoTalk', 'Applebot-Preview',
    'Google-PageRenderer', 'Tumblr', 'Quora Link Preview', 'Bluesky', 'Cardyb', 'Zoom', 'Microsoft Teams', 'Synapse',
    'Iframely', 'Embedly', 'Nuzzel', 'AddThis', 'NING', 'Twurly']),
  ...group('SEO', ['MJ12bot', 'AhrefsBot', 'AhrefsSiteAudit', 'SemrushBot', 'DotBot', 'SISTRIX Crawler', 'XoviBot', 'BLEXBot',
    'MegaIndex', 'Screaming Frog SEO Spider', 'rogerBot', 'linkdex', 'SEOkicks', 'PR-CY.RU', 'DataForSeoBot',
    'serpstatbot', 'Barkrowler', 'seoscanners', 'botify', 'Lipperhey', 'backlinkcrawler', 'siteexplorer.info',
    'DomainStatsBot', 'Google-InspectionTool', 'Google-Structured-Data-Testing-Tool', 'SiteAuditBot', 'Siteimprove.com',
    'RankActiveLinkBot', 'Xenu Link Sleuth', 'deadlinkchecker', 'W3C-checklink', 'spbot', 'OutclicksBot',
    'ExtLinksBot', 'SEOlyticsCrawler', 'LinkpadBot', 'SearchmetricsBot', 'Seekport Crawler', 'Domain Re-Animator Bot']),
  ...group('Monitoring', ['Pingdom', 'UptimeRobot', 'AppInsights', 'Zabbix', 'check_http', 'Cloudflare-Healthchecks',
    'Cloudflare-Traffic-Manager', 'changedetection', 'Site24x7', 'StatusCake', 'NewRelicPinger', 'Datadog', 'PTST',
    'DareBoost', 'W3C_Validator', 'Validator.nu', 'W3C-mobileOK', 'W3C_I18n-Checker', 'W3C_CSS_Validator', 'W3C_Unicorn',
    'Amazon CloudFront', 'CloudFlare-AlwaysOnline', 'webmon', 'GTmetrix', 'Uptime-Kuma', 'Better Uptime Bot',
    'Freshping', 'HetrixTools', 'Site24x7', 'Monitis', 'pingdom', 'PingdomTMS', 'sentry', 'Catchpoint', 'Dynatrace',
    'Chrome-Lighthouse', 'Google Page Speed Insights']),
  ...group('Feed reader', ['Feedfetcher-Google', 'Feedly', 'Feedspot', 'Fever', 'Miniflux', 'BazQux', 'theoldreader.com',
    'Netvibes', 'g2reader-bot', 'Page2RSS', 'Newsify', 'Inoreader', 'NewsBlur', 'Tiny Tiny RSS', 'Feedbin', 'FeedValidator',
    'PostRank', 'Digg Deeper', 'PaperLiBot', 'Superfeedr', 'FreshRSS', 'Feedbot', 'FeedBurner', 'NewsGator', 'Bloglines',
    'Flipboard', 'FeedDemon']),
  ...group('Archiver', ['archive.org_bot', 'ia_archiver', 'ArchiveBot', 'heritrix', 'europarchive.org', 'LinkArchiver',
    'bnf.fr_bot', 'Trove', 'Archive-It', 'special_archiver', 'web-archive-net.com.bot', 'EZID', 'Arquivo-web-crawler',
    'archive.org', 'Wayback Machine']),
  ...group('Security scanner', ['zgrab', 'Nimbostratus-Bot', 'masscan', 'Nmap', 'sqlmap', 'Nikto', 'Nuclei', 'WPScan',
    'CensysInspect', 'Expanse', 'NetcraftSurveyAgent', 'InternetMeasurement', 'LeakIX', 'CyberPatrol', 'SafeDNSBot',
    'Cloudflare-SSLDetector', 'https://developers.cloudflare.com/security-center', 'ips-agent', 'InterfaxScanBot',
    'filterdb.iss.net/crawler', 'Jugendschutzprogramm-Crawler', 'Detectify', 'Qualys', 'Acunetix', 'Burp', 'OpenVAS',
    'Shodan', 'ZoomEye', 'BinaryEdge', 'Palo Alto Networks', 'ModatScanner', 'Keydrop']),
  ...group('Library or tool', ['Wget', 'curl', 'Python-urllib', 'python-requests', 'aiohttp', 'httpx', 'libwww-perl', 'httpunit',
    'Go-http-client', 'Apache-HttpClient', 'axios', 'HttpUrlConnection', 'Jetty', 'AHC', 'http_get', 'Pcore-HTTP',
    'Nutch', 'phpcrawl', 'crawler4j', 'BUbiNG', 'Scrapy', 'HTTrack', 'node-fetch', 'Java', 'okhttp', 'Guzzle',
    'GuzzleHttp', 'newspaper', 'Snacktory', 'grub.org', 'SimpleCrawler', 'colly', 'lua-resty-http', 'Faraday', 'Ruby',
    'rest-client', 'Typhoeus', 'Dart', 'Deno', 'Bun', 'undici', 'PostmanRuntime', 'insomnia', 'HTTPie', 'aria2',
    'PowerShell', 'WinHttp', 'Embarcadero', 'Indy Library', 'RestSharp', 'reqwest', 'hyper', 'ureq', 'Mechanize',
    'WWW-Mechanize', 'LWP::Simple', 'PycURL', 'python-httpx', 'python-urllib3', 'Python', 'libcurl', 'cpp-httplib']),
  ...group('Headless browser', ['HeadlessChrome', 'PhantomJS', 'Puppeteer', 'Playwright', 'Selenium', 'Cypress', 'jsdom',
    'SlimerJS', 'Splash', 'Lightpanda', 'Zombie.js', 'HtmlUnit']),
]);

// Words of a crawler's name that state its purpose, tried in order on the name and tokens.
const BY_WORD = [
  [/feed|rss|atom reader|newsreader|podcast/i, 'Feed reader', 'feed and podcast readers name the feed they fetch'],
  [/archiv|wayback/i, 'Archiver', 'web archives say so in their crawlers\' names'],
  [/uptime|monitor|pingdom|statuscake|healthcheck|status ?check|site24x7|synthetic|pingbot|availability/i, 'Monitoring', 'uptime and synthetic monitors'],
  [/validator|checklink|link ?check|broken ?link|dead ?link/i, 'Monitoring', 'validators and link checkers run for a site\'s owner'],
  [/seo|backlink|semrush|ahrefs|majestic|serp|rank|audit|keyword/i, 'SEO', 'SEO tools and backlink indexes'],
  [/preview|embed|unfurl|share|link ?expand|oembed/i, 'Link preview', 'the fetchers behind a shared link\'s card'],
  [/scan|security|vuln|censys|shodan|probe|pentest/i, 'Security scanner', 'vulnerability and exposure scanners'],
  [/headless|phantom|selenium|puppeteer|playwright|webdriver/i, 'Headless browser', 'browsers driven by scripts'],
  [/http|curl|wget|python|java\b|perl|php|ruby|golang|go-|node|library|client|sdk|fetch/i, 'Library or tool', 'HTTP libraries and tools name their language or themselves'],
];

// Words that tell what a crawler known only by a generic word is for, looked for anywhere
// in its request once the word has made it a crawler ("Mozilla/5.0 (compatible; Quux/1.0;
// +https://quux.example/feed-fetcher; 12 subscribers)" is a feed reader). They need not be
// rare in people's requests: they are read only in crawlers'. The first word in the
// request decides.
const CATEGORY_WORDS = [
  { category: 'Feed reader', words: ['subscribers', 'feed-fetcher', 'FeedFetcher', 'Feed Fetcher', 'feedfetcher', 'RSS', 'rss', 'Feed', 'feed', 'podcast', 'Podcast'], reason: 'feed readers say how many subscribers the feed has, and name the feed' },
  { category: 'Link preview', words: ['Preview', 'preview', 'Embed', 'embed', 'unfurl', 'Unfurl', 'LinkExpand', 'oEmbed'], reason: 'the fetchers behind a shared link\'s card' },
  { category: 'Monitoring', words: ['uptime', 'Uptime', 'monitor', 'Monitor', 'Synthetic', 'synthetic', 'healthcheck', 'HealthCheck', 'Health-Check', 'status', 'Status'], reason: 'uptime, health and synthetic checks' },
  { category: 'SEO', words: ['SEO', 'seo', 'backlink', 'Backlink', 'SiteAudit', 'audit', 'Audit'], reason: 'site audits and backlink indexes' },
  { category: 'Archiver', words: ['archive', 'Archive', 'archiv', 'Archiv'], reason: 'web archives' },
  { category: 'Security scanner', words: ['scanner', 'Scanner', 'security', 'Security', 'vulnerab', 'Vulnerab', 'exposure'], reason: 'vulnerability and exposure scanners' },
  { category: 'Search engine', words: ['search engine', 'Search Engine', 'searchengine', 'SearchEngine'], reason: 'a search engine naming itself so' },
  { category: 'Headless browser', words: ['headless', 'Headless'], reason: 'browsers driven by scripts' },
  { category: 'Library or tool', words: ['HttpClient', 'HTTPClient', 'http-client', 'HTTP Client', 'library', 'Library'], reason: 'HTTP client libraries' },
];

// AI product tokens, lower case, to their category.
const AI = new Map(ai.entries.map((e) => [e.token.toLowerCase(), e.category]));

function aiCategory(name, tokens) {
  for (const t of [name, ...tokens]) {
    if (!t) continue;
    const k = t.toLowerCase().replace(/[/ ;]+$/, '');
    if (AI.has(k)) return AI.get(k);
    // A token with its version's first digits ("Code/1.").
    const bare = k.replace(/\/[\d.]*$/, '');
    if (AI.has(bare)) return AI.get(bare);
  }
  return null;
}

// The category of a crawler rule { name, tokens, category? }.
function categoryOf(rule) {
  if (rule.category) return rule.category;
  // A generic word says that a crawler sent the request, not what for.
  if (rule.tier === 'generic') return 'Other';
  const fromAi = aiCategory(rule.name, rule.tokens || []);
  if (fromAi) return fromAi;
  if (rule.name && BY_NAME.has(rule.name)) return BY_NAME.get(rule.name);
  const texts = [rule.name, ...(rule.tokens || [])].filter(Boolean);
  for (const [re, category] of BY_WORD) if (texts.some((t) => re.test(t))) return category;
  return 'Other';
}

module.exports = { CATEGORIES, BY_NAME, BY_WORD, CATEGORY_WORDS, categoryOf, aiSource: ai.source, aiEntries: ai.entries };
