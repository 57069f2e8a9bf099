-- Rewards paid to sales team members. The member's name and contact are copied at payment, so a
-- reward keeps them after the member is deleted (sales_member_id then points nowhere).
-- reward_date is the ISO day (YYYY-MM-DD); money in whole paise.
CREATE TABLE sales_rewards (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sales_member_id BIGINT,
    sales_user_name TEXT NOT NULL,
    sales_user_email TEXT NOT NULL DEFAULT '',
    sales_user_phone TEXT NOT NULL DEFAULT '',
    reward_type TEXT NOT NULL,
    amount_paise BIGINT NOT NULL,
    payment_mode TEXT NOT NULL,
    reference_no TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    paid_by_admin_id BIGINT,
    paid_by_admin_name TEXT NOT NULL DEFAULT '',
    reward_date TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX sales_rewards_newest ON sales_rewards(reward_date, id);
CREATE INDEX users_created ON users(created_at, id);
