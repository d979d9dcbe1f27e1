// The audience view: the hall screen's picture, drawn each frame from the last snapshot's anchors
// and the clock offset, never by counting frames.
"use strict";

(() => {
    const {Link, formatTenths, tenthsAt, safeColor, safeFont} = ZandrelLink;
    const hall = document.getElementById("hall");
    const clocksBox = document.getElementById("clocks");
    const lostBox = document.getElementById("lost");
    const clocks = [0, 1].map((i) => {
        const root = document.getElementById("clock-" + i);
        return {
            root: root,
            side: root.querySelector(".side"),
            time: root.querySelector(".time"),
            whole: root.querySelector(".whole"),
            tenth: root.querySelector(".tenth"),
            turns: root.querySelector(".turns"),
            text: null,
            template: null,
        };
    });

    // What the page draws, for tests and the latency benchmark to read.
    const view = {
        shown: "",
        clocks: ["", ""],
        shownAt: 0,
        serverNow: 0,
        offset: null,
        rtt: null,
        lost: false,
        state: null,
    };
    window.zandrelView = view;

    let state = null;
    let fitNeeded = true;

    const link = new Link({
        onState: apply,
        onLost: (lost) => {
            view.lost = lost;
            lostBox.hidden = !lost;
            hall.classList.toggle("lost", lost);
        },
    });

    // Light backgrounds get dark labels, so a stored white background stays legible.
    function isLight(hex) {
        const n = parseInt(hex.slice(1), 16);
        const r = (n >> 16) & 255, g = (n >> 8) & 255, b = n & 255;
        return 0.2126 * r + 0.7152 * g + 0.0722 * b > 150;
    }

    function apply(s) {
        const previous = state;
        state = s;
        hall.classList.remove("waiting-for-state");
        const background = safeColor(s.background, "#101e3c");
        document.body.style.backgroundColor = background;
        document.body.classList.toggle("light", isLight(background));

        const arrangement = ["single", "double", "neutral", "untimed"].includes(s.arrangement)
                                ? s.arrangement
                                : "single";
        if (!previous || previous.arrangement !== arrangement) fitNeeded = true;
        hall.dataset.arrangement = arrangement;
        document.getElementById("title").textContent = typeof s.title === "string" ? s.title : "";
        const name = typeof s.stageName === "string" ? s.stageName : "";
        document.getElementById("stage-name").textContent = arrangement === "untimed" ? "" : name;
        document.getElementById("title-stage").textContent = arrangement === "untimed" ? name : "";
        document.getElementById("mute-tag").hidden = !s.mute;
        hall.dataset.run = typeof s.run === "string" ? s.run : "";

        const list = Array.isArray(s.clocks) ? s.clocks : [];
        clocks.forEach((el, i) => {
            const c = list[i];
            const shown = arrangement !== "untimed" && Boolean(c) && c.shown !== false;
            el.root.hidden = !shown;
            if (!shown) return;
            el.side.textContent = arrangement === "neutral" ? "" : (c.side || "");
            el.root.style.color = safeColor(c.color, "#ffffff");
            const font = safeFont(c.font);
            el.time.style.fontFamily = (font ? '"' + font + '", ' : "") + "var(--digits)";
            el.root.dataset.look = c.look || "normal";
            el.root.classList.toggle("speaking", s.speaking === i);
            el.root.classList.toggle("waiting", s.speaking !== -1 && s.speaking !== i &&
                                                    s.speaking !== undefined);
            el.turns.textContent = typeof c.turns === "string" ? c.turns : "";
            el.text = null; // redraw with the new anchor
        });
        clocksBox.dataset.count = clocks.filter((el) => !el.root.hidden).length;
    }

    // The largest digits that fit the clock's box, measured on the shape of the text so that
    // the size holds still while the digits change. Two clocks share the smaller size, as the
    // hall's do.
    function fit() {
        let scale = Infinity;
        const shown = clocks.filter((el) => !el.root.hidden && el.text !== null);
        for (const el of shown) {
            const box = el.root;
            const room = box.clientHeight - el.side.offsetHeight - el.turns.offsetHeight;
            el.time.style.fontSize = "100px";
            const w = el.time.scrollWidth;
            const h = el.time.scrollHeight;
            if (w === 0 || h === 0) continue;
            scale = Math.min(scale, (box.clientWidth * 0.94) / w, (room * 0.92) / h);
        }
        if (scale !== Infinity) {
            const size = Math.max(8, Math.floor(100 * scale)) + "px";
            for (const el of shown) el.time.style.fontSize = size;
        }
        fitNeeded = false;
    }

    function frame() {
        const now = performance.now();
        if (state && !view.lost) {
            const serverNow = link.serverNow(now);
            const list = state.clocks || [];
            clocks.forEach((el, i) => {
                if (el.root.hidden || !list[i]) return;
                const text = formatTenths(tenthsAt(list[i], serverNow));
                if (text === el.text) return;
                el.text = text;
                const dot = text.lastIndexOf(".");
                el.whole.textContent = text.slice(0, dot);
                el.tenth.textContent = text.slice(dot);
                el.time.dataset.shown = text;
                view.clocks[i] = text;
                const template = text.replace(/[0-9]/g, "0");
                if (template !== el.template) {
                    el.template = template;
                    fitNeeded = true;
                }
            });
            const main = state.speaking === 1 && !clocks[1].root.hidden ? 1 : 0;
            view.shown = clocks[main].text || "";
            view.shownAt = now;
            view.serverNow = serverNow;
            view.state = state; // the snapshot this frame was drawn from
        }
        view.offset = link.offset;
        view.rtt = link.rtt;
        if (fitNeeded) fit();
        requestAnimationFrame(frame);
    }

    window.addEventListener("resize", () => {
        fitNeeded = true;
    });
    requestAnimationFrame(frame);
})();
