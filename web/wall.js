// The wall: one tile per room, each room's clocks drawn every frame from its snapshot's anchors.
// A room's time is the wall's time (from the link) plus the room's offset (from the wall).
// Everything a room sent is untrusted: parsed in try/catch, checked, and written as text only.
"use strict";

(() => {
    const {Link, formatTenths, tenthsAt} = ZandrelLink;
    const tilesBox = document.getElementById("tiles");
    const template = document.getElementById("tile");
    const banner = document.getElementById("banner");
    const counts = document.getElementById("counts");
    const empty = document.getElementById("empty");

    const LOOKS = ["normal", "alarm", "timeout", "overtime"];
    const RUNS = ["ready", "counting", "paused", "waiting", "stopped"];
    const ARRANGEMENTS = ["single", "double", "neutral", "untimed"];
    const BASE_W = 320; // a tile's shape at unit 1
    const BASE_H = 190;
    const PHONE_WIDTH = 600;

    // What the page shows, for the tests and the benchmark to read.
    // Keyed by room names, which rooms choose: no prototype a "__proto__" could reach.
    const wall = {rooms: Object.create(null), order: [], lost: false, broker: true, messages: 0};
    window.zandrelWall = wall;

    const tiles = new Map(); // room name -> tile
    let order = [];
    let lostWall = false;
    let broker = true;
    let layoutNeeded = true;

    function text(value, max) {
        return typeof value === "string" ? value.slice(0, max) : "";
    }

    function int(value, min, max) {
        return Number.isInteger(value) && value >= min && value <= max ? value : null;
    }

    const MS_LIMIT = 9e15; // beyond it a time cannot be a clock's

    // The fields of a room's snapshot the tile uses, each checked; null for what is not a
    // snapshot.
    function readState(json) {
        if (typeof json !== "string") return null;
        let s;
        try {
            s = JSON.parse(json);
        } catch (e) {
            return null;
        }
        if (s === null || typeof s !== "object" || s.type !== "state" || s.v !== 1) return null;
        const clocks = (Array.isArray(s.clocks) ? s.clocks : []).slice(0, 2).map((c) => {
            if (c === null || typeof c !== "object") return null;
            const left = int(c.left, -MS_LIMIT, MS_LIMIT);
            const anchor = typeof c.anchor === "number" && Math.abs(c.anchor) < MS_LIMIT
                               ? c.anchor
                               : null;
            if (left === null || anchor === null) return null;
            return {
                left: left,
                anchor: anchor,
                counting: c.counting === true,
                look: LOOKS.includes(c.look) ? c.look : "normal",
                side: text(c.side, 32),
                shown: c.shown !== false,
            };
        });
        return {
            stage: int(s.stage, 0, 999),
            stageName: text(s.stageName, 80),
            arrangement: ARRANGEMENTS.includes(s.arrangement) ? s.arrangement : "single",
            speaking: int(s.speaking, -1, 1),
            run: RUNS.includes(s.run) ? s.run : "ready",
            paused: s.paused === true,
            serverTime: typeof s.serverTime === "number" ? s.serverTime : null,
            clocks: clocks,
        };
    }

    function makeTile(name) {
        const root = template.content.firstElementChild.cloneNode(true);
        const clockEls = [...root.querySelectorAll(".clock")].map((el) => ({
            root: el,
            side: el.querySelector(".side"),
            time: el.querySelector(".time"),
            text: null,
        }));
        root.dataset.room = name;
        const untimed = document.createElement("div");
        untimed.className = "untimed-name";
        untimed.hidden = true;
        root.querySelector(".clocks").appendChild(untimed);
        return {
            name: name,
            root: root,
            room: root.querySelector(".room"),
            venue: root.querySelector(".venue"),
            num: root.querySelector(".stage .num"),
            stageName: root.querySelector(".stage .name"),
            clocksBox: root.querySelector(".clocks"),
            untimed: untimed,
            clocks: clockEls,
            status: root.querySelector(".status"),
            json: undefined,
            state: null,
            online: false,
            offset: null,
            drawnAt: 0,
            fresh: false,
        };
    }

    function statusText(t) {
        if (!t.online) return "离线";
        if (!t.state) return "等待状态";
        if (t.state.paused || t.state.run === "paused") return "暂停";
        if (t.state.run === "stopped") return "停止";
        if (t.state.run === "counting") return "计时中";
        return "";
    }

    // The tile's worst look: the one the tab room must notice first.
    function tileLook(state) {
        let worst = 0;
        if (state && state.arrangement !== "untimed") {
            for (const c of state.clocks) {
                if (c && c.shown) worst = Math.max(worst, LOOKS.indexOf(c.look));
            }
        }
        return LOOKS[worst];
    }

    function applyRoom(r) {
        const name = text(r.room, 64);
        if (!name) return null;
        let t = tiles.get(name);
        if (!t) {
            t = makeTile(name);
            tiles.set(name, t);
            layoutNeeded = true;
        }
        t.room.textContent = name;
        t.venue.textContent = text(r.venue, 64);
        t.online = r.online === true;
        t.offset = typeof r.offset === "number" && Math.abs(r.offset) < MS_LIMIT ? r.offset : null;
        if (r.state !== t.json) {
            t.json = r.state;
            t.state = readState(r.state);
            t.fresh = true;
            drawState(t);
        }
        t.root.classList.toggle("offline", !t.online);
        t.status.textContent = statusText(t);
        return name;
    }

    function drawState(t) {
        const s = t.state;
        t.root.dataset.run = s ? s.run : "";
        t.root.dataset.look = tileLook(s);
        t.num.textContent = s && s.stage !== null ? String(s.stage) : "";
        t.stageName.textContent = s ? s.stageName : "";
        const untimed = Boolean(s) && s.arrangement === "untimed";
        t.untimed.hidden = !untimed;
        t.untimed.textContent = untimed ? s.stageName : "";
        let shown = 0;
        t.clocks.forEach((el, i) => {
            const c = s ? s.clocks[i] : null;
            const visible = !untimed && Boolean(c) && c.shown;
            el.root.hidden = !visible;
            if (!visible) return;
            shown += 1;
            el.side.textContent = s.arrangement === "neutral" ? "" : c.side;
            el.root.dataset.look = c.look;
            el.root.classList.toggle("speaking", s.speaking === i);
            el.root.classList.toggle("waiting", s.speaking !== null && s.speaking !== -1 &&
                                                    s.speaking !== i);
            el.text = null;
        });
        t.clocksBox.dataset.count = String(shown);
    }

    function onRooms(msg) {
        wall.messages += 1;
        broker = msg.broker !== false;
        const list = Array.isArray(msg.rooms) ? msg.rooms : [];
        const names = [];
        const seen = new Set();
        for (const r of list.slice(0, 1000)) {
            if (r === null || typeof r !== "object") continue;
            const name = applyRoom(r);
            if (name !== null && !seen.has(name)) {
                seen.add(name);
                names.push(name);
            }
        }
        for (const [name, t] of tiles) {
            if (!seen.has(name)) {
                t.root.remove();
                tiles.delete(name);
                layoutNeeded = true;
            }
        }
        if (names.join("\n") !== order.join("\n")) {
            order = names;
            for (const name of order) tilesBox.appendChild(tiles.get(name).root);
            layoutNeeded = true;
        }
        const online = order.filter((n) => tiles.get(n).online).length;
        counts.textContent = "在线 " + online + " / " + order.length;
        empty.hidden = order.length > 0;
        showBanner();
    }

    function showBanner() {
        banner.hidden = !lostWall && broker;
        banner.textContent = lostWall ? "连接中断" : "连接中断：消息代理";
        wall.lost = lostWall;
        wall.broker = broker;
    }

    // As many columns as give the largest tiles that all fit; a phone stacks them instead.
    function layout() {
        layoutNeeded = false;
        const phone = window.innerWidth < PHONE_WIDTH;
        document.body.classList.toggle("phone", phone);
        if (phone) {
            tilesBox.style.setProperty("--u", "1px");
            return;
        }
        const n = Math.max(order.length, 1);
        const gap = 6;
        const width = tilesBox.clientWidth - gap;
        const height = tilesBox.clientHeight - gap;
        let best = {unit: 0, cols: 1, rowH: BASE_H};
        for (let cols = 1; cols <= n; cols++) {
            const rows = Math.ceil(n / cols);
            const w = width / cols - gap;
            const h = height / rows - gap;
            const unit = Math.min(w / BASE_W, h / BASE_H, 2.5);
            if (unit > best.unit) best = {unit: unit, cols: cols, rowH: Math.floor(h)};
        }
        tilesBox.style.setProperty("--cols", String(best.cols));
        tilesBox.style.setProperty("--row", best.rowH + "px");
        tilesBox.style.setProperty("--u", Math.max(0.3, best.unit).toFixed(3) + "px");
    }

    function frame() {
        const now = performance.now();
        if (layoutNeeded) layout();
        const wallNow = link.serverNow(now);
        for (const name of order) {
            const t = tiles.get(name);
            const s = t.state;
            const info = wall.rooms[name] || (wall.rooms[name] = {});
            // A room that went quiet keeps what it last showed; it is not counted on.
            const neverDrawn = t.clocks.every((el) => el.text === null);
            if (s && (neverDrawn || (t.online && !lostWall))) {
                const roomNow = t.online && t.offset !== null && !lostWall
                                    ? wallNow + t.offset
                                    : s.serverTime;
                t.clocks.forEach((el, i) => {
                    const c = s.clocks[i];
                    if (el.root.hidden || !c) return;
                    const shown = formatTenths(roomNow === null ? c.left : tenthsAt(c, roomNow));
                    if (shown === el.text) return;
                    el.text = shown;
                    el.time.textContent = shown;
                });
            }
            if (t.fresh) {
                t.fresh = false;
                t.drawnAt = now;
            }
            info.online = t.online;
            info.stage = s ? s.stage : null;
            info.stageName = s ? s.stageName : "";
            info.run = s ? s.run : "";
            info.look = t.root.dataset.look || "normal";
            info.clocks = t.clocks.map((el) => (el.root.hidden ? "" : el.text || ""));
            info.status = t.status.textContent;
            info.drawnAt = t.drawnAt;
        }
        wall.order = order;
        requestAnimationFrame(frame);
    }

    const link = new Link({
        onState: () => {},
        onMessage: (msg) => {
            if (msg.type === "rooms" && msg.v === 1) onRooms(msg);
        },
        onLost: (lost) => {
            lostWall = lost;
            showBanner();
        },
    });

    window.addEventListener("resize", () => {
        layoutNeeded = true;
    });
    requestAnimationFrame(frame);
})();
