// The phone remote: pairing with the operator's PIN, then the console's buttons and the stage list.
"use strict";

(() => {
    const {Link, formatTenths, tenthsAt} = ZandrelLink;
    const TOKEN_KEY = "zandrel.token";
    const ONE_PRESS_MS = 300;
    const RUN_NAMES = {
        ready: "准备",
        counting: "计时中",
        paused: "已暂停",
        waiting: "等待",
        stopped: "已停止",
    };
    const REFUSALS = {
        wrong_pin: "PIN 错误",
        unknown_token: "配对已失效，请重新输入 PIN",
        not_paired: "配对已失效，请重新输入 PIN",
        not_now: "现在不能执行",
        unknown_command: "计时器不认识这个命令",
        bad_request: "请求无效",
        bad_json: "请求无效",
    };

    const $ = (id) => document.getElementById(id);
    const pairing = $("pairing");
    const control = $("control");
    const pinInput = $("pin");
    const pairButton = $("pair");
    const pairMessage = $("pair-message");
    const commandMessage = $("command-message");
    const conn = $("conn");
    const minis = [0, 1].map((i) => {
        const root = $("mini-" + i);
        return {root: root, side: root.querySelector(".side"), time: root.querySelector(".time")};
    });

    function randomHex(bytes) {
        const a = new Uint8Array(bytes);
        crypto.getRandomValues(a);
        return Array.from(a, (b) => b.toString(16).padStart(2, "0")).join("");
    }

    const client = randomHex(8);
    let seq = 0;
    let token = sessionStorage.getItem(TOKEN_KEY);
    let state = null;
    let stagesShown = null;
    let lockedUntil = 0;
    const lastPress = new Map();

    // For tests: what the page knows and what it sent.
    const remote = {client: client, paired: false, state: null, sent: [], acks: [], message: ""};
    window.zandrelRemote = remote;

    const link = new Link({
        onState: (s) => {
            state = s;
            remote.state = s;
            showState();
        },
        onMessage: receive,
        onOpen: () => {
            if (token) link.send({type: "hello", token: token});
            showConnection();
        },
        onLost: showConnection,
    });

    let shownUp = null;

    function showConnection() {
        const up = link.open() && !link.lost;
        shownUp = up;
        conn.textContent = up ? "已连接" : (link.lost ? "连接中断" : "连接中…");
        conn.classList.toggle("down", !up);
        for (const b of document.querySelectorAll("#control button")) b.disabled = !up;
    }

    function showPaired(paired) {
        remote.paired = paired;
        pairing.hidden = paired;
        control.hidden = !paired;
        if (!paired) pinInput.focus();
    }

    function say(box, text, ok) {
        box.textContent = text;
        box.classList.toggle("ok", Boolean(ok));
        remote.message = text;
    }

    function forget(reason) {
        token = null;
        sessionStorage.removeItem(TOKEN_KEY);
        showPaired(false);
        say(pairMessage, reason);
    }

    function receive(msg) {
        if (msg.type === "paired" && typeof msg.token === "string") {
            token = msg.token;
            sessionStorage.setItem(TOKEN_KEY, token);
            pinInput.value = "";
            say(pairMessage, "");
            say(commandMessage, "已配对", true);
            showPaired(true);
        } else if (msg.type === "error") {
            if (msg.error === "locked_out") {
                const seconds = Number.isInteger(msg.retryAfter) ? msg.retryAfter : 60;
                lockedUntil = performance.now() + seconds * 1000;
                pairButton.disabled = true;
                setTimeout(() => {
                    pairButton.disabled = false;
                }, seconds * 1000);
                say(pairMessage, "已锁定 " + seconds + " 秒");
            } else if (msg.error === "unknown_token") {
                forget(REFUSALS.unknown_token);
            } else {
                say(remote.paired ? commandMessage : pairMessage,
                    REFUSALS[msg.error] || "出错：" + String(msg.error));
            }
        } else if (msg.type === "ack" && msg.client === client) {
            remote.acks.push(msg);
            if (msg.ok) {
                say(commandMessage, "");
            } else if (msg.error === "not_paired") {
                forget(REFUSALS.not_paired);
            } else {
                say(commandMessage, REFUSALS[msg.error] || "出错：" + String(msg.error));
            }
        }
    }

    $("pair-form").addEventListener("submit", (event) => {
        event.preventDefault();
        const pin = pinInput.value.trim();
        if (performance.now() < lockedUntil) return;
        if (!/^[0-9]{6}$/.test(pin)) {
            say(pairMessage, "请输入 6 位数字");
            return;
        }
        if (!link.send({type: "pair", pin: pin})) say(pairMessage, "未连接计时器");
    });

    // One press however many taps land within ONE_PRESS_MS; the timer drops repeats by seq too.
    function press(command, stage) {
        const key = command === "stage" ? "stage:" + stage : command;
        const now = performance.now();
        if (now - (lastPress.get(key) || -Infinity) < ONE_PRESS_MS) return;
        lastPress.set(key, now);
        seq += 1;
        const msg = {type: "command", token: token, client: client, seq: seq, command: command};
        if (command === "stage") msg.stage = stage;
        if (link.send(msg)) {
            remote.sent.push({seq: seq, command: command, stage: stage, at: now});
        } else {
            say(commandMessage, "未连接计时器");
        }
    }

    for (const b of document.querySelectorAll("#buttons button")) {
        b.addEventListener("click", () => press(b.dataset.command));
    }

    function showStages(names, current) {
        const list = $("stage-list");
        const key = JSON.stringify(names);
        if (key !== stagesShown) {
            stagesShown = key;
            list.replaceChildren();
            names.forEach((name, i) => {
                const li = document.createElement("li");
                const b = document.createElement("button");
                b.type = "button";
                b.dataset.stage = String(i + 1);
                b.textContent = (i + 1) + ". " + name;
                b.addEventListener("click", () => press("stage", i + 1));
                li.appendChild(b);
                list.appendChild(li);
            });
            showConnection();
        }
        for (const b of list.querySelectorAll("button")) {
            const here = Number(b.dataset.stage) === current;
            b.classList.toggle("current", here);
            if (here) b.setAttribute("aria-current", "step");
            else b.removeAttribute("aria-current");
        }
    }

    function showState() {
        const s = state;
        $("status-stage").textContent =
            s.stage + "/" + s.stageCount + "  " + (typeof s.stageName === "string" ? s.stageName : "");
        const run = (RUN_NAMES[s.run] || String(s.run)) + (s.mute ? " · 静音" : "");
        $("status-run").textContent = run;
        const mute = document.querySelector('#buttons [data-command="mute"]');
        mute.setAttribute("aria-pressed", s.mute ? "true" : "false");
        mute.textContent = s.mute ? "取消静音" : "静音";
        const list = Array.isArray(s.clocks) ? s.clocks : [];
        minis.forEach((m, i) => {
            const c = list[i];
            const shown = s.arrangement !== "untimed" && Boolean(c) && c.shown !== false;
            m.root.hidden = !shown;
            if (!shown) return;
            m.side.textContent = s.arrangement === "neutral" ? "" : (c.side || "");
            m.root.classList.toggle("waiting", s.speaking >= 0 && s.speaking !== i);
        });
        showStages(Array.isArray(s.stages) ? s.stages : [], s.stage);
    }

    function frame() {
        if ((link.open() && !link.lost) !== shownUp) showConnection();
        if (state && !link.lost) {
            const serverNow = link.serverNow();
            const list = state.clocks || [];
            minis.forEach((m, i) => {
                if (m.root.hidden || !list[i]) return;
                const text = formatTenths(tenthsAt(list[i], serverNow));
                if (m.time.textContent !== text) m.time.textContent = text;
            });
        }
        requestAnimationFrame(frame);
    }

    showPaired(Boolean(token));
    showConnection();
    requestAnimationFrame(frame);
})();
