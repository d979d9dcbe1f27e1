// The link to the timer, shared by the audience view and the remote: one WebSocket, the clock
// offset, the dead-link watch and reconnecting. Times are performance.now() milliseconds on this
// side and the timer's monotonic milliseconds on the other.
"use strict";

const ZandrelLink = (() => {
    const LOST_AFTER_MS = 5000;
    const RENEW_MS = 30000;
    const SAMPLES_KEPT = 8;
    const FLOOR_WINDOW_MS = 60000;
    // Spread out, so that one slow stretch of the network does not spoil them all.
    const BURST = [0, 150, 300, 450, 600, 750, 900, 1050];
    const BACKOFF_MS = [100, 250, 500, 1000, 2000];

    // Tenths of a second as the hall shows them: "m:ss.t", overtime "+m:ss.t".
    function formatTenths(tenths) {
        const over = tenths < 0;
        const a = Math.abs(tenths);
        const m = Math.floor(a / 600);
        const s = Math.floor(a / 10) % 60;
        return (over ? "+" : "") + m + ":" + String(s).padStart(2, "0") + "." + (a % 10);
    }

    // The tenths a clock shows at the given server time. A clock that is not in overtime stops at
    // zero: the time-out snapshot is on its way and the view must not run past it meanwhile.
    function tenthsAt(clock, serverNow) {
        if (!clock.counting) return clock.left;
        const elapsed = Math.max(0, serverNow - clock.anchor);
        const shown = clock.left - Math.floor(elapsed / 100);
        if (shown < 0 && clock.left >= 0 && clock.look !== "overtime") return 0;
        return shown;
    }

    // Only colours of the form the protocol promises reach the style sheet.
    function safeColor(value, fallback) {
        return typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value) ? value : fallback;
    }

    function safeFont(value) {
        return typeof value === "string" ? value.replace(/["\\;{}<>]/g, "").slice(0, 64) : "";
    }

    class Link {
        // handlers: onState(snapshot), onMessage(msg), onOpen(), onLost(lost)
        constructor(handlers) {
            this.handlers = handlers;
            this.samples = [];
            this.offset = null; // server ms - performance.now()
            this.ntp = null; // the offset of the lowest round trip of the last samples
            this.floors = [];
            this.rtt = null;
            this.lastMessageAt = performance.now();
            this.connectedAt = this.lastMessageAt;
            this.lost = false;
            this.attempt = 0;
            this.pending = new Map(); // integer t0 sent -> precise t0
            this.socket = null;
            this.timers = [];
            this.connect();
            setInterval(() => this.watch(), 250);
        }

        url() {
            const scheme = location.protocol === "https:" ? "wss:" : "ws:";
            return scheme + "//" + location.host + "/ws";
        }

        connect() {
            this.connectedAt = performance.now();
            let ws;
            try {
                ws = new WebSocket(this.url());
            } catch (e) {
                this.retry();
                return;
            }
            this.socket = ws;
            ws.onopen = () => {
                if (ws !== this.socket) return;
                this.attempt = 0;
                // A timer started again may count from another origin: the offset is found
                // anew, and the old one holds until the first message.
                this.ntp = null;
                this.rtt = null;
                this.floors = [];
                this.samples = [];
                this.pending.clear();
                for (const at of BURST) this.later(() => this.ping(ws), at);
                if (this.handlers.onOpen) this.handlers.onOpen();
            };
            ws.onmessage = (event) => {
                if (ws !== this.socket) return;
                this.receive(event.data);
            };
            ws.onclose = () => {
                if (ws !== this.socket) return;
                this.socket = null;
                this.clearTimers();
                this.retry();
            };
            ws.onerror = () => {};
        }

        retry() {
            const wait = BACKOFF_MS[Math.min(this.attempt, BACKOFF_MS.length - 1)];
            this.attempt += 1;
            setTimeout(() => this.connect(), wait);
        }

        later(fn, ms) {
            this.timers.push(setTimeout(fn, ms));
        }

        clearTimers() {
            for (const t of this.timers) clearTimeout(t);
            this.timers = [];
        }

        open() {
            return this.socket !== null && this.socket.readyState === WebSocket.OPEN;
        }

        send(msg) {
            if (!this.open()) return false;
            this.socket.send(JSON.stringify(msg));
            return true;
        }

        ping(ws) {
            if (ws !== this.socket || ws.readyState !== WebSocket.OPEN) return;
            const precise = performance.now();
            // The timer reads t0 back as an integer; the fraction stays here.
            const t0 = Math.round(precise);
            this.pending.set(t0, precise);
            ws.send(JSON.stringify({type: "ping", t0: t0}));
            this.later(() => this.ping(ws), RENEW_MS);
        }

        pong(msg, t3) {
            if (typeof msg.t0 !== "number" || typeof msg.t1 !== "number" ||
                typeof msg.t2 !== "number") {
                return;
            }
            const t0 = this.pending.has(msg.t0) ? this.pending.get(msg.t0) : msg.t0;
            this.pending.delete(msg.t0);
            const rtt = (t3 - t0) - (msg.t2 - msg.t1);
            const offset = ((msg.t1 - t0) + (msg.t2 - t3)) / 2;
            this.samples.push({rtt: rtt, offset: offset, ceiling: msg.t1 - t0});
            if (this.samples.length > SAMPLES_KEPT) this.samples.shift();
            let best = this.samples[0];
            for (const s of this.samples) {
                if (s.rtt < best.rtt) best = s;
            }
            this.ntp = best.offset;
            this.rtt = best.rtt;
            this.bound(t3, msg.t2);
        }

        // Whatever the timer stamped was stamped before it arrived here, so its time less the
        // arrival is a floor under the offset; a ping's t1 less its t0 is a ceiling. The lowest
        // round trip's offset is held between them: only an uneven network puts it outside.
        bound(arrival, serverTime) {
            this.floors.push({at: arrival, value: serverTime - arrival});
            while (this.floors.length > 512 ||
                   (this.floors.length && arrival - this.floors[0].at > FLOOR_WINDOW_MS)) {
                this.floors.shift();
            }
            let floor = -Infinity;
            for (const f of this.floors) floor = Math.max(floor, f.value);
            if (this.ntp === null) {
                // No ping answered yet: the newest floor is the best guess there is.
                this.offset = floor;
                return;
            }
            let ceiling = Infinity;
            for (const s of this.samples) ceiling = Math.min(ceiling, s.ceiling);
            this.offset = floor <= ceiling ? Math.min(Math.max(this.ntp, floor), ceiling) : this.ntp;
        }

        receive(text) {
            const now = performance.now();
            let msg;
            try {
                msg = JSON.parse(text);
            } catch (e) {
                return;
            }
            if (msg === null || typeof msg !== "object") return;
            this.lastMessageAt = now;
            if (typeof msg.serverTime === "number") this.bound(now, msg.serverTime);
            if (msg.type === "pong") {
                this.pong(msg, now);
            } else if (msg.type === "state" && msg.v === 1) {
                this.setLost(false);
                this.handlers.onState(msg);
            } else if (msg.type === "alive" || msg.type === "rooms") {
                // The wall's dashboard hears its rooms in place of a snapshot.
                this.setLost(false);
            }
            if (this.handlers.onMessage) this.handlers.onMessage(msg);
        }

        watch() {
            const now = performance.now();
            if (now - this.lastMessageAt > LOST_AFTER_MS) this.setLost(true);
            // A link that says nothing is as good as gone, even if the socket still looks open.
            const heard = Math.max(this.lastMessageAt, this.connectedAt);
            if (this.socket !== null && now - heard > LOST_AFTER_MS) {
                const ws = this.socket;
                this.socket = null;
                this.clearTimers();
                ws.onclose = null;
                ws.close();
                this.retry();
            }
        }

        setLost(lost) {
            if (lost === this.lost) return;
            this.lost = lost;
            if (this.handlers.onLost) this.handlers.onLost(lost);
        }

        serverNow(at) {
            return (at === undefined ? performance.now() : at) + (this.offset || 0);
        }
    }

    return {Link, formatTenths, tenthsAt, safeColor, safeFont};
})();
