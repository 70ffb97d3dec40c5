'use strict';
// Hand-written crawler rules, beside the named rules generated from crawler-user-agents
// (crawlers.json). Every token is a literal, case-sensitive text found anywhere in the
// User-Agent; make-crawlers.js and the tests check that none occurs in a human request.
//
//   tier 'tool'     HTTP libraries, command-line clients, browser automation and scanners
//                   that name themselves: a request they send is automated. `name` is the
//                   CrawlerName given. Each has a one-line reason.
//   tier 'payload'  texts of injection attempts (a JNDI lookup, SQL, PHP or script): no
//                   browser writes them, whatever else the request claims. `name` is null
//                   (CrawlerName "Unknown"); `label` says which attack the text belongs to.
//   tier 'generic'  words crawlers put in their names, with the boundary characters that
//                   keep them from matching inside ordinary words and device names ("bot/"
//                   but not "bot " or "bot)", which phones such as "ID bot 53" and brands
//                   such as "Cubot" hold). `name` is null: CrawlerName "Unknown".
//
// Every rule has a `category` (CrawlerCategory) where its purpose is plain; the rest take
// theirs from categories.js. The compiler tries named rules first, then the AI tokens of
// ai-robots.json, then tools, payloads and generic words. Libraries that
// apps on people's phones send by default (okhttp, Android's Dalvik, Apple's CFNetwork,
// Dart's dart:io) are deliberately absent: those requests come from people, see
// docs/crawlers.md.

const tools = [
  // Command-line clients.
  { name: 'curl', tokens: ['curl/'], reason: 'command-line client and libcurl; also sent as "libcurl/"', category: 'Library or tool' },
  { name: 'Wget', tokens: ['Wget/'], reason: 'command-line downloader', category: 'Library or tool' },
  { name: 'HTTPie', tokens: ['HTTPie/'], reason: 'command-line client', category: 'Library or tool' },
  { name: 'aria2', tokens: ['aria2/'], reason: 'command-line downloader', category: 'Library or tool' },
  { name: 'HTTrack', tokens: ['HTTrack'], reason: 'website copier', category: 'Library or tool' },
  { name: 'PowerShell', tokens: ['PowerShell/'], reason: 'Invoke-WebRequest and Invoke-RestMethod of Windows PowerShell and PowerShell 7', category: 'Library or tool' },
  { name: 'PostmanRuntime', tokens: ['PostmanRuntime/'], reason: 'API testing tool: requests composed by a developer, not a page a person browses', category: 'Library or tool' },
  { name: 'insomnia', tokens: ['insomnia/'], reason: 'API testing tool', category: 'Library or tool' },

  // HTTP libraries, whose default User-Agent a script sends.
  { name: 'python-requests', tokens: ['python-requests/'], reason: 'Python library', category: 'Library or tool' },
  { name: 'Python-urllib', tokens: ['Python-urllib/'], reason: 'Python standard library', category: 'Library or tool' },
  { name: 'python-httpx', tokens: ['python-httpx/'], reason: 'Python library', category: 'Library or tool' },
  { name: 'python-urllib3', tokens: ['python-urllib3/'], reason: 'Python library', category: 'Library or tool' },
  { name: 'aiohttp', tokens: ['aiohttp/'], reason: 'Python library ("Python/3.12 aiohttp/3.9.1")', category: 'Library or tool' },
  { name: 'Python', tokens: ['Python/'], reason: 'the Python runtime named by a library', category: 'Library or tool' },
  { name: 'PycURL', tokens: ['PycURL/'], reason: 'Python binding of libcurl', category: 'Library or tool' },
  { name: 'Scrapy', tokens: ['Scrapy/'], reason: 'Python crawling framework', category: 'Library or tool' },
  { name: 'Go-http-client', tokens: ['Go-http-client/'], reason: 'Go standard library', category: 'Library or tool' },
  { name: 'colly', tokens: ['colly'], reason: 'Go crawling framework', category: 'Library or tool' },
  { name: 'Java', tokens: ['Java/1', 'Java/2'], reason: 'the JDK\'s HttpURLConnection ("Java/1.8.0_151", "Java/17.0.2"); a digit follows, unlike the "Java/HWJa/1.0" of Java phones; a maker\'s Java ME runtime ("HuaweiJava/1.0 Profile/MIDP-2.0 Configuration/CLDC-1.1") names its MIDP profile', category: 'Library or tool', humanWith: ['Profile/MIDP', 'Configuration/CLDC'] },
  { name: 'Apache-HttpClient', tokens: ['Apache-HttpClient/', 'Jakarta Commons-HttpClient/'], reason: 'Java library', category: 'Library or tool' },
  { name: 'node-fetch', tokens: ['node-fetch'], reason: 'Node.js library', category: 'Library or tool' },
  { name: 'undici', tokens: ['undici'], reason: 'Node.js HTTP client behind its fetch', category: 'Library or tool' },
  { name: 'axios', tokens: ['axios/'], reason: 'JavaScript library; in a browser it sends the browser\'s own User-Agent, so "axios/" comes from a server', category: 'Library or tool' },
  { name: 'Deno', tokens: ['Deno/'], reason: 'the fetch of the Deno runtime', category: 'Library or tool' },
  { name: 'Bun', tokens: ['Bun/'], reason: 'the fetch of the Bun runtime', category: 'Library or tool' },
  { name: 'libwww-perl', tokens: ['libwww-perl/', 'LWP::Simple/'], reason: 'Perl library', category: 'Library or tool' },
  { name: 'GuzzleHttp', tokens: ['GuzzleHttp/'], reason: 'PHP library', category: 'Library or tool' },
  { name: 'Faraday', tokens: ['Faraday v'], reason: 'Ruby library ("Faraday v2.7.10")', category: 'Library or tool' },
  { name: 'rest-client', tokens: ['rest-client/'], reason: 'Ruby library', category: 'Library or tool' },
  { name: 'http.rb', tokens: ['http.rb/'], reason: 'Ruby library', category: 'Library or tool' },

  // SDKs and RPC clients of services: a server or a device's background service calls an
  // API; no page is shown to a person.
  { name: 'gRPC', tokens: ['grpc-java', 'grpc-go/', 'grpc-python', 'grpc-node', 'grpc-c/', 'grpc-c++', 'grpc-dotnet', 'grpc-ruby', 'grpc-objc', 'grpc-php'], reason: 'gRPC\'s clients write "grpc-<language>[-<transport>]/<version>" ("grpc-java-okhttp/1.57.2", "grpc-java-cronet/1.50.0")', category: 'Library or tool' },
  { name: 'PubNub', tokens: ['PubNub'], reason: 'the realtime messaging SDK ("PubNub-Java-Android/6.4.5", "PubNub-JS-Nodejs/7.2.2")', category: 'Library or tool' },
  { name: 'AWS SDK', tokens: ['aws-sdk-', 'Boto3/', 'botocore/', 'aws-cli/'], reason: 'Amazon\'s SDKs and command-line client ("aws-sdk-java/1.12.500", "Boto3/1.28.0 Python/3.11")', category: 'Library or tool' },
  { name: 'Google API client', tokens: ['google-api-', 'gl-python/', 'gcloud-'], reason: 'Google\'s API client libraries ("google-api-go-client/0.5", "gl-python/3.11 grpc/1.56")', category: 'Library or tool' },
  { name: 'Stripe', tokens: ['Stripe/v1'], reason: 'the Stripe SDKs ("Stripe/v1 RubyBindings/9.0.0") and its webhooks', category: 'Library or tool' },
  { name: 'reqwest', tokens: ['reqwest/'], reason: 'Rust library', category: 'Library or tool' },
  { name: 'RestSharp', tokens: ['RestSharp/'], reason: '.NET library', category: 'Library or tool' },
  { name: 'Typhoeus', tokens: ['Typhoeus'], reason: 'Ruby library ("Typhoeus - https://github.com/typhoeus/typhoeus")', category: 'Library or tool' },
  { name: 'Mechanize', tokens: ['Mechanize/', 'WWW-Mechanize/'], reason: 'Ruby\'s and Perl\'s scripted browsers', category: 'Library or tool' },
  { name: 'lua-resty-http', tokens: ['lua-resty-http/'], reason: 'the HTTP client of OpenResty', category: 'Library or tool' },
  { name: 'Embarcadero', tokens: ['Embarcadero URI Client', 'Indy Library'], reason: 'Delphi\'s HTTP clients', category: 'Library or tool' },
  { name: 'fasthttp', tokens: ['fasthttp'], reason: 'Go library', category: 'Library or tool' },
  { name: 'HTTP_Request2', tokens: ['HTTP_Request2/', 'PHP-Curl-Class/'], reason: 'PHP libraries', category: 'Library or tool' },

  // Headless and automated browsers, which otherwise look like browsers.
  { name: 'HeadlessChrome', tokens: ['HeadlessChrome'], reason: 'Chrome run headless (Puppeteer\'s and many scrapers\' default)', category: 'Headless browser' },
  { name: 'PhantomJS', tokens: ['PhantomJS'], reason: 'scriptable headless browser', category: 'Headless browser' },
  { name: 'Lighthouse', tokens: ['Lighthouse'], reason: 'page auditing tool ("Chrome-Lighthouse"), also behind PageSpeed Insights', category: 'Monitoring' },
  { name: 'Selenium', tokens: ['Selenium'], reason: 'browser automation, when the script names it', category: 'Headless browser' },
  { name: 'Playwright', tokens: ['Playwright'], reason: 'browser automation, when the script names it', category: 'Headless browser' },
  { name: 'Puppeteer', tokens: ['Puppeteer'], reason: 'browser automation, when the script names it (its default is HeadlessChrome)', category: 'Headless browser' },
  { name: 'Cypress', tokens: ['Cypress/'], reason: 'test runner driving a browser', category: 'Headless browser' },
  { name: 'jsdom', tokens: ['jsdom/'], reason: 'JavaScript DOM used by scrapers and tests', category: 'Headless browser' },

  // Scanners.
  { name: 'sqlmap', tokens: ['sqlmap/'], reason: 'SQL injection scanner', category: 'Security scanner' },
  { name: 'Nikto', tokens: ['Nikto'], reason: 'web server scanner', category: 'Security scanner' },
  { name: 'Nmap', tokens: ['Nmap Scripting Engine'], reason: 'network scanner', category: 'Security scanner' },
  { name: 'masscan', tokens: ['masscan'], reason: 'port scanner', category: 'Security scanner' },
  { name: 'zgrab', tokens: ['zgrab'], reason: 'banner grabber', category: 'Security scanner' },
  { name: 'Nuclei', tokens: ['Nuclei'], reason: 'vulnerability scanner', category: 'Security scanner' },
  { name: 'WPScan', tokens: ['WPScan'], reason: 'WordPress scanner', category: 'Security scanner' },
  { name: 'Acunetix', tokens: ['Acunetix'], reason: 'web vulnerability scanner', category: 'Security scanner' },
  { name: 'Nessus', tokens: ['Nessus'], reason: 'vulnerability scanner', category: 'Security scanner' },
  { name: 'Qualys', tokens: ['Qualys'], reason: 'vulnerability scanner', category: 'Security scanner' },
  { name: 'OpenVAS', tokens: ['OpenVAS'], reason: 'vulnerability scanner', category: 'Security scanner' },
  { name: 'CensysInspect', tokens: ['CensysInspect'], reason: 'internet-wide exposure scanner', category: 'Security scanner' },
  { name: 'LeakIX', tokens: ['l9explore', 'l9tcpid', 'LeakIX'], reason: 'exposure scanner', category: 'Security scanner' },
  { name: 'Expanse', tokens: ['Expanse, a Palo Alto Networks'], reason: 'attack-surface scanner', category: 'Security scanner' },
  { name: 'InternetMeasurement', tokens: ['InternetMeasurement/'], reason: 'internet-wide scanner', category: 'Security scanner' },
  { name: 'Fuzz Faster U Fool', tokens: ['Fuzz Faster U Fool'], reason: 'web fuzzer ("Fuzz Faster U Fool v2.1.0")', category: 'Security scanner' },
  { name: 'gobuster', tokens: ['gobuster/'], reason: 'directory brute-forcer', category: 'Security scanner' },
  { name: 'dirbuster', tokens: ['DirBuster'], reason: 'directory brute-forcer', category: 'Security scanner' },
].map((r) => ({ ...r, tier: 'tool' }));

// Texts no browser or app writes into its User-Agent: an injection attempt carried in the
// header (a scanner or an attacker testing what the server does with it). The request is
// automated whatever browser it claims to be.
const payloads = [
  { name: 'Log4Shell probe', tokens: ['${jndi:', '${${', '${env:', '${lower:', '${sys:'], reason: 'a JNDI or lookup expression, the probe of the 2021 Log4j flaw' },
  { name: 'Shellshock probe', tokens: ['() { :;', '() { :; }', '() { ::;'], reason: 'a bash function definition, the probe of the 2014 bash flaw' },
  // "<?=" followed by what it echoes: a variable, a call or a quoted text.
  { name: 'PHP injection', tokens: ['<?php', '<?PHP', ...[' ', '$', '`', '"', "'", '(', ...'abcdefghijklmnopqrstuvwxyz'].map((c) => `<?=${c}`)], reason: 'PHP code, for servers that log the header into a file they later include' },
  { name: 'script injection', tokens: ['<script', '<SCRIPT', 'javascript:', '<img ', '<svg', 'onerror=', 'onload=', 'alert(', 'prompt('], reason: 'markup or script, for pages that show the header unescaped' },
  { name: 'SQL injection', tokens: ['UNION SELECT', 'union select', 'UNION ALL SELECT', 'union all select', 'SELECT ', 'select ', ' OR 1=1', "' OR '", "' or '", 'SLEEP(', 'sleep(', 'WAITFOR DELAY', 'waitfor delay', 'pg_sleep', 'BENCHMARK(', 'information_schema', '@@version', 'DBMS_PIPE', 'CHAR(', 'CONCAT(', 'concat(', 'XOR(', "'-- ", '";--', ' AND 1=', ' and 1=', ' OR 1=', ' or 1='], reason: 'SQL keywords and expressions, for servers that put the header into a query' },
  { name: 'path traversal', tokens: ['../..', '..\\..', '/etc/passwd', 'win.ini', 'boot.ini', 'cmd.exe', '/bin/sh', '/bin/bash', 'wget http', 'curl http', '`id`', ';id;'], reason: 'file paths and shell commands, for servers that pass the header to a file or a shell' },
].map(({ name, ...r }) => ({ ...r, name: null, label: name, tier: 'payload', category: 'Security scanner' }));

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
  { tokens: ['headless', 'Headless'], reason: 'headless browsers', category: 'Headless browser' },
  { tokens: ['archiver', 'Archiver'], reason: 'web archivers', category: 'Archiver' },
  { tokens: ['checker', 'Checker', 'validator', 'Validator'], reason: 'link checkers and validators', category: 'Monitoring' },
  // "Scanner" closing an app's name ("CamScanner/6.32.0 (iPhone; iOS 16.5; Scale/3.00)")
  // is a person's document scanner: the word counts only as a word of its own.
  { tokens: ['indexer', 'Indexer', 'scanner', ' Scanner', '-Scanner', '_Scanner', '(Scanner'], reason: 'indexers and scanners' },
  { tokens: ['monitor', 'Monitor/', 'Monitoring', 'uptime', 'Uptime', 'Synthetic'], reason: 'uptime and synthetic monitors ("Monitor" alone is a TV name)', category: 'Monitoring' },
  { tokens: ['Preview'], reason: 'link-preview services ("BingPreview/", "SkypeUriPreview")', category: 'Link preview' },
  { tokens: ['HttpClient', 'HTTPClient', 'http-client', 'HTTP Client', 'HTTP client', 'http client'], reason: 'HTTP client libraries of any language', category: 'Library or tool' },
  { tokens: ['-Google', 'Google-'], reason: 'Google names its fetchers so ("AdsBot-Google", "FeedFetcher-Google", "Google-InspectionTool"); its browsers and apps never' },
  { tokens: ['http://', 'https://', 'www.', '.com', '.net', '.org', '.io/'], reason: 'a web address: crawlers name their operator\'s site ("+http://…", "twingly.com"); browsers never carry one' },
  { tokens: ['-agent', '-AGENT'], reason: 'agent as the last word of a product name ("ips-agent", "Y!J-AGENT"); "agent" alone is in "Magenta"' },
].map((r) => ({ name: null, tier: 'generic', ...r }));

module.exports = [...tools, ...payloads, ...words];
