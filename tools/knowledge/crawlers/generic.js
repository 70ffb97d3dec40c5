'use strict';
// Hand-written crawler rules, beside the named rules generated from crawler-user-agents
// (crawlers.json). Every token is a literal, case-sensitive text found anywhere in the
// User-Agent; make-crawlers.js and the tests check that none occurs in a human request.
//
//   tier 'tool'     HTTP libraries, command-line clients, browser automation and scanners
//                   that name themselves: a request they send is automated. `name` is the
//                   CrawlerName given. Each has a one-line reason.
//   tier 'generic'  words crawlers put in their names, with the boundary characters that
//                   keep them from matching inside ordinary words and device names ("bot/"
//                   but not "bot " or "bot)", which phones such as "ID bot 53" and brands
//                   such as "Cubot" hold). `name` is null: CrawlerName "Unknown".
//
// The compiler tries named rules first, then tools, then generic words. Libraries that
// apps on people's phones send by default (okhttp, Android's Dalvik, Apple's CFNetwork,
// Dart's dart:io) are deliberately absent: those requests come from people, see
// docs/crawlers.md.

const tools = [
  // Command-line clients.
  { name: 'curl', tokens: ['curl/'], reason: 'command-line client and libcurl; also sent as "libcurl/"' },
  { name: 'Wget', tokens: ['Wget/'], reason: 'command-line downloader' },
  { name: 'HTTPie', tokens: ['HTTPie/'], reason: 'command-line client' },
  { name: 'aria2', tokens: ['aria2/'], reason: 'command-line downloader' },
  { name: 'HTTrack', tokens: ['HTTrack'], reason: 'website copier' },
  { name: 'PowerShell', tokens: ['PowerShell/'], reason: 'Invoke-WebRequest and Invoke-RestMethod of Windows PowerShell and PowerShell 7' },
  { name: 'PostmanRuntime', tokens: ['PostmanRuntime/'], reason: 'API testing tool: requests composed by a developer, not a page a person browses' },
  { name: 'insomnia', tokens: ['insomnia/'], reason: 'API testing tool' },

  // HTTP libraries, whose default User-Agent a script sends.
  { name: 'python-requests', tokens: ['python-requests/'], reason: 'Python library' },
  { name: 'Python-urllib', tokens: ['Python-urllib/'], reason: 'Python standard library' },
  { name: 'python-httpx', tokens: ['python-httpx/'], reason: 'Python library' },
  { name: 'python-urllib3', tokens: ['python-urllib3/'], reason: 'Python library' },
  { name: 'aiohttp', tokens: ['aiohttp/'], reason: 'Python library ("Python/3.12 aiohttp/3.9.1")' },
  { name: 'Python', tokens: ['Python/'], reason: 'the Python runtime named by a library' },
  { name: 'PycURL', tokens: ['PycURL/'], reason: 'Python binding of libcurl' },
  { name: 'Scrapy', tokens: ['Scrapy/'], reason: 'Python crawling framework' },
  { name: 'Go-http-client', tokens: ['Go-http-client/'], reason: 'Go standard library' },
  { name: 'colly', tokens: ['colly'], reason: 'Go crawling framework' },
  { name: 'Java', tokens: ['Java/1', 'Java/2'], reason: 'the JDK\'s HttpURLConnection ("Java/1.8.0_151", "Java/17.0.2"); a digit follows, unlike the "Java/HWJa/1.0" of Java phones' },
  { name: 'Apache-HttpClient', tokens: ['Apache-HttpClient/', 'Jakarta Commons-HttpClient/'], reason: 'Java library' },
  { name: 'node-fetch', tokens: ['node-fetch'], reason: 'Node.js library' },
  { name: 'undici', tokens: ['undici'], reason: 'Node.js HTTP client behind its fetch' },
  { name: 'axios', tokens: ['axios/'], reason: 'JavaScript library; in a browser it sends the browser\'s own User-Agent, so "axios/" comes from a server' },
  { name: 'Deno', tokens: ['Deno/'], reason: 'the fetch of the Deno runtime' },
  { name: 'Bun', tokens: ['Bun/'], reason: 'the fetch of the Bun runtime' },
  { name: 'libwww-perl', tokens: ['libwww-perl/', 'LWP::Simple/'], reason: 'Perl library' },
  { name: 'GuzzleHttp', tokens: ['GuzzleHttp/'], reason: 'PHP library' },
  { name: 'Faraday', tokens: ['Faraday v'], reason: 'Ruby library ("Faraday v2.7.10")' },
  { name: 'rest-client', tokens: ['rest-client/'], reason: 'Ruby library' },
  { name: 'http.rb', tokens: ['http.rb/'], reason: 'Ruby library' },

  // Headless and automated browsers, which otherwise look like browsers.
  { name: 'HeadlessChrome', tokens: ['HeadlessChrome'], reason: 'Chrome run headless (Puppeteer\'s and many scrapers\' default)' },
  { name: 'PhantomJS', tokens: ['PhantomJS'], reason: 'scriptable headless browser' },
  { name: 'Lighthouse', tokens: ['Lighthouse'], reason: 'page auditing tool ("Chrome-Lighthouse"), also behind PageSpeed Insights' },
  { name: 'Selenium', tokens: ['Selenium'], reason: 'browser automation, when the script names it' },
  { name: 'Playwright', tokens: ['Playwright'], reason: 'browser automation, when the script names it' },
  { name: 'Puppeteer', tokens: ['Puppeteer'], reason: 'browser automation, when the script names it (its default is HeadlessChrome)' },
  { name: 'Cypress', tokens: ['Cypress/'], reason: 'test runner driving a browser' },
  { name: 'jsdom', tokens: ['jsdom/'], reason: 'JavaScript DOM used by scrapers and tests' },

  // Scanners.
  { name: 'sqlmap', tokens: ['sqlmap/'], reason: 'SQL injection scanner' },
  { name: 'Nikto', tokens: ['Nikto'], reason: 'web server scanner' },
  { name: 'Nmap', tokens: ['Nmap Scripting Engine'], reason: 'network scanner' },
  { name: 'masscan', tokens: ['masscan'], reason: 'port scanner' },
  { name: 'zgrab', tokens: ['zgrab'], reason: 'banner grabber' },
  { name: 'Nuclei', tokens: ['Nuclei'], reason: 'vulnerability scanner' },
  { name: 'WPScan', tokens: ['WPScan'], reason: 'WordPress scanner' },
].map((r) => ({ ...r, tier: 'tool' }));

const words = [
  // "bot" where a boundary follows or leads: "Googlebot/2.1", "(compatible; Konturbot)",
  // "Qwantbot;", "Slackbot-LinkExpanding". "bot " and "Bot " would match phones ("ID bot 53",
  // "C Bot Tab 100", "Cubot X30"); "_bot" matches "M_bot_tab".
  { tokens: ['bot/', 'Bot/', 'BOT/', 'bot;', 'Bot;', 'bot)', 'Bot)', 'bot-', 'Bot-', '-bot', '-Bot', 'bot.', 'Bot.', 'bot,'], reason: 'the word bot closing a product name' },
  // "bot" closing a name that runs to the end of the text ("Ocarinabot", "SeoulBot"), found
  // by the letter or digit before it. Left out: "obot" ("RobotPad" tablets) and "ubot"
  // ("Cubot" phones).
  { tokens: [...'abcdefghijklmnpqrstvwxyz0123456789'].map((c) => `${c}bot`), reason: 'a name ending in bot' },
  // Likewise "Bot" after any letter or digit but X ("XBot Junior" is a phone), and "_bot"
  // after a lower-case letter or digit ("kb.dk_bot"; "M_bot_tab" is a tablet).
  { tokens: [...'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWYZ0123456789'].map((c) => `${c}Bot`), reason: 'a name ending in Bot' },
  { tokens: [...'abcdefghijklmnopqrstuvwxyz0123456789'].map((c) => `${c}_bot`), reason: 'a name ending in _bot' },
  { tokens: ['robot'], reason: 'robot, lower case ("Robot" is a tablet name)' },
  { tokens: ['crawl', 'Crawl', 'CRAWL'], reason: 'crawl, crawler, Crawler' },
  { tokens: ['spider', 'SPIDER', 'Spider/', 'Spider-', 'Spider;'], reason: 'spider; "Spider" alone is a phone name' },
  { tokens: [...'abcdefghijklmnopqrstuvwxyz0123456789'].map((c) => `${c}Spider`), reason: 'a name ending in Spider ("360Spider", "YisouSpider")' },
  { tokens: ['scrape', 'Scrape', 'scraping'], reason: 'scraper, scraping' },
  { tokens: ['fetcher', 'Fetcher'], reason: 'feed and page fetchers' },
  { tokens: ['headless', 'Headless'], reason: 'headless browsers' },
  { tokens: ['archiver', 'Archiver'], reason: 'web archivers' },
  { tokens: ['checker', 'Checker', 'validator', 'Validator'], reason: 'link checkers and validators' },
  { tokens: ['indexer', 'Indexer', 'scanner', 'Scanner'], reason: 'indexers and scanners' },
  { tokens: ['monitor', 'Monitor/', 'Monitoring', 'uptime', 'Uptime', 'Synthetic'], reason: 'uptime and synthetic monitors ("Monitor" alone is a TV name)' },
  { tokens: ['Preview'], reason: 'link-preview services ("BingPreview/", "SkypeUriPreview")' },
  { tokens: ['HttpClient', 'HTTPClient', 'http-client', 'HTTP Client', 'HTTP client', 'http client'], reason: 'HTTP client libraries of any language' },
  { tokens: ['-Google', 'Google-'], reason: 'Google names its fetchers so ("AdsBot-Google", "FeedFetcher-Google", "Google-InspectionTool"); its browsers and apps never' },
  { tokens: ['http://', 'https://', 'www.', '.com', '.net', '.org', '.io/'], reason: 'a web address: crawlers name their operator\'s site ("+http://…", "twingly.com"); browsers never carry one' },
  { tokens: ['-agent', '-AGENT'], reason: 'agent as the last word of a product name ("ips-agent", "Y!J-AGENT"); "agent" alone is in "Magenta"' },
].map((r) => ({ name: null, tier: 'generic', ...r }));

module.exports = [...tools, ...words];
